/*
 * Implements the settings dialog and the plain rules it relies on: range-field limits, the
 * special-mode key chord, the cp932 length cut and the choice of data directory. CreateControls
 * builds the controls once. Each Execute attaches a record, FormCreate copies it into the
 * controls, and the modal loop runs until Save, Apply or Cancel. Save and Apply both go through
 * CopyToRecord, which first finishes any range edit in progress; Save then also writes the file.
 * The record pointer is set only while Execute runs, and FormKeyDown ignores chords when it is
 * null.
 */
#include "settings/config_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <type_traits>
#include <exception>
#include <filesystem>
#include <optional>

#include "core/cp932.h"
#include "core/messages.h"
#include "ui/fixed_dialog.h"

namespace velt {
namespace {

// Converts with an explicit length, so a view that is not null-terminated is read exactly.
QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
// toStdString yields UTF-8, the encoding that Q and the rule functions expect.
std::string S(const QString& s) { return s.toStdString(); }

// Supplies the design limits that moving limits must stay within, and the starting state that
// FormCreate fills.
constexpr RangeFields DesignRanges{};

template <typename W>
W* Make(QWidget* parent, const char* name, QRect geometry, const char* caption = nullptr) {
  W* w = MakeControl<W>(parent, name, geometry);
  // The requires-expressions pick setText for buttons, line edits and labels and setTitle for
  // group boxes; a type with neither gets no caption, and a null caption leaves the text empty.
  if constexpr (requires { w->setText(QString()); }) {
    if (caption) w->setText(QString::fromUtf8(caption));
  } else if constexpr (requires { w->setTitle(QString()); }) {
    if (caption) w->setTitle(QString::fromUtf8(caption));
  }
  // A check box or radio button is at least as wide as its caption.
  if constexpr (std::is_base_of_v<QAbstractButton, W> && !std::is_same_v<W, QPushButton>)
    w->resize(std::max(geometry.width(), w->sizeHint().width()), geometry.height());
  return w;
}

// A label sized to its text at its place.
QLabel* MakeLabel(QWidget* parent, const char* name, QPoint at, const char* caption) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(name);
  label->move(at);
  // Sized after the text is set, so the width follows the caption rather than a fixed geometry.
  label->adjustSize();
  return label;
}

}  // namespace

// ---------------------------------------------------------------------------
// Rules

RangeFields LeaveRangeField(RangeFields f, RangeSide left, std::string_view typed) {
  // An empty result means the text is not a whole number; value_or then falls back to the field's
  // lowest allowed value.
  const std::optional<int> number = WholeNumber(typed);
  if (left == RangeSide::Max) {
    // Example with f2 at 900 and 850 typed in f1: low becomes 901, the value clamps to 901, and
    // f2's high becomes 900. Typing letters also gives 901.
    f.max.low = std::min(f.min.value + 1, DesignRanges.max.high);
    // std::max keeps the clamp's upper bound from falling below its lower one, since std::clamp
    // requires lo <= hi.
    f.max.value = std::clamp(number.value_or(f.max.low), f.max.low, std::max(f.max.low, f.max.high));
    f.min.high = std::max(f.max.value - 1, DesignRanges.min.low);
  } else {
    // Example with f1 at 1050 and 1080 typed in f2: high becomes 1049, the value clamps to 1049,
    // and f1's low becomes 1050.
    f.min.high = std::max(f.max.value - 1, DesignRanges.min.low);
    // std::min keeps the clamp's bounds ordered in the same way for the lower field.
    f.min.value = std::clamp(number.value_or(f.min.low), std::min(f.min.low, f.min.high), f.min.high);
    f.max.low = std::min(f.min.value + 1, DesignRanges.max.high);
  }
  return f;
}

int ChordMode(int qtKey, Qt::KeyboardModifiers modifiers) {
  const Qt::KeyboardModifiers held =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier |
                   Qt::KeypadModifier | Qt::GroupSwitchModifier);
  // Exactly Shift+Ctrl+Alt must be held: adding Meta or a keypad flag, or dropping one of the
  // three, gives 0. Example: Shift+Ctrl+Alt+M gives 2.
  if (held != (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return 0;
  switch (qtKey) {
    case Qt::Key_T: return 1;
    case Qt::Key_M: return 2;
    case Qt::Key_L: return 3;
    default: return 0;
  }
}

std::uint8_t ToggledMode(std::uint8_t current, int chosen) {
  // Example: current 2 with chosen 2 gives 0; current 1 with chosen 3 gives 3.
  return current == chosen ? 0 : static_cast<std::uint8_t>(chosen);
}

std::string_view SpecialModeName(std::uint8_t mode) {
  switch (mode) {
    case 1: return "tac";
    case 2: return "5min";
    case 3: return "3lines";
    default: return "";
  }
}

std::string CutSettingsText(std::string_view text) {
  // Converting to cp932 with a 255-byte cap and back gives the text that PutText and GetText in
  // settings.cpp store and read back for UTF-8 input, so the record holds only what survives a
  // save.
  return Cp932ToUtf8(Utf8ToCp932(text, 255));
}

DirectoryChoice ChooseDataDir(const std::string& typed, const std::string& dataDir) {
  // Compared before any file system check, so an unchanged name is accepted even if the directory
  // has since vanished; the displayed ShownName form counts as the same directory.
  if (typed == dataDir || typed == ShownName(dataDir)) return {DirectoryVerdict::Unchanged, dataDir};
  namespace fs = std::filesystem;
  std::error_code error;
  // The error_code overload does not throw; a failed check returns false and is treated as not
  // found, as is empty text.
  if (typed.empty() || !fs::is_directory(fs::path(typed), error)) return {DirectoryVerdict::NotFound, dataDir};
  // A relative name would name another directory when the program starts
  // elsewhere: the directory is kept by its absolute path.
  std::string path = typed;
  // An absolute name is kept exactly as typed, without normalising.
  if (typed.front() != '/') {
    // lexically_normal can leave a trailing separator, as in "a/b/"; the loop below strips it, and
    // its size > 1 bound keeps the root "/".
    path = fs::absolute(fs::path(typed), error).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
  }
  // A path that does not come back unchanged from the cp932 round trip, such as one longer than
  // 255 cp932 bytes, could not be stored, so DataDir stays as it was.
  if (CutSettingsText(path) != path) return {DirectoryVerdict::TooLong, dataDir};
  return {DirectoryVerdict::Taken, path};
}

// ---------------------------------------------------------------------------
// TConfigForm

TConfigForm::TConfigForm(Dialogs& dialogs, DirectoryChooser& chooser, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs), chooser_(chooser) {
  SetUpFixedDialog(*this, "ConfigForm", QStringLiteral("VeltView 環境設定"), QSize(435, 343));
  // Group captions sit on the group's frame line, so that the controls keep
  // their places inside the small groups.
  setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }"
                               "QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0 2px; }"));
  // Controls are built once per dialog; their values are filled on each Execute by FormCreate.
  CreateControls();
}

void TConfigForm::CreateControls() {
  // Buttons first: the input order starts with Save, Cancel, Apply.
  button2_ = Make<QPushButton>(this, "Button2", {40, 303, 75, 26}, "保存");
  // As the default button, Save is triggered by Enter from any control that does not consume that
  // key.
  button2_->setDefault(true);
  button3_ = Make<QPushButton>(this, "Button3", {180, 303, 75, 26}, "キャンセル");
  button4_ = Make<QPushButton>(this, "Button4", {320, 303, 75, 26}, "適用");

  groupBox1_ = Make<QGroupBox>(this, "GroupBox1", {8, 8, 417, 57}, "VeltFFTファイルのあるディレクトリ");
  dirName_ = Make<QLineEdit>(groupBox1_, "DirName", {12, 24, 333, 20});
  button1_ = Make<QPushButton>(groupBox1_, "Button1", {347, 22, 54, 25}, "変更");

  groupBox2_ = Make<QGroupBox>(this, "GroupBox2", {8, 72, 177, 41}, "入力項目数");
  cbOtherData_ = Make<QCheckBox>(groupBox2_, "CBOtherData", {16, 16, 145, 17}, "Other Data　を使用する");
  groupBox3_ = Make<QGroupBox>(this, "GroupBox3", {192, 72, 153, 41}, "観測時間");
  cbTime_ = Make<QCheckBox>(groupBox3_, "CBTime", {8, 16, 129, 17}, "欠測時間で入力する");
  label1_ = Make<QLabel>(this, "Label1", {376, 88, 48, 14});

  vwSize_ = Make<QGroupBox>(this, "VWSize", {8, 120, 137, 49}, "拡大表示部のスケール");
  vwSize10_ = Make<QRadioButton>(vwSize_, "VWSize10", {8, 22, 58, 17}, "10秒");
  vwSize20_ = Make<QRadioButton>(vwSize_, "VWSize20", {72, 22, 58, 17}, "20秒");

  groupBox4_ = Make<QGroupBox>(this, "GroupBox4", {152, 120, 273, 49}, "表示範囲");
  label6_ = MakeLabel(groupBox4_, "Label6", {16, 23}, "f1(High)");
  spinEMax_ = Make<RangeSpin>(groupBox4_, "SpinEMax", {64, 18, 57, 21});
  label7_ = MakeLabel(groupBox4_, "Label7", {145, 23}, "f2(Low)");
  spinEMin_ = Make<RangeSpin>(groupBox4_, "SpinEMin", {200, 18, 57, 21});

  groupBox5_ = Make<QGroupBox>(this, "GroupBox5", {8, 176, 209, 49}, "マークリスト");
  cbMark_ = Make<QCheckBox>(groupBox5_, "CBMark", {8, 20, 193, 17}, "起動時にファイルから読み込む");
  groupBox6_ = Make<QGroupBox>(this, "GroupBox6", {8, 232, 209, 49}, "pngファイルの再圧縮");
  cbPng_ = Make<QCheckBox>(groupBox6_, "CBPng", {8, 20, 153, 17}, "自動的に再圧縮する");

  groupBox7_ = Make<QGroupBox>(this, "GroupBox7", {224, 176, 201, 105}, "ノイズ入力キー");
  label2_ = MakeLabel(groupBox7_, "Label2", {16, 24}, "[／]キー");
  nk1_ = Make<QLineEdit>(groupBox7_, "NK1", {72, 20, 121, 20});
  label3_ = MakeLabel(groupBox7_, "Label3", {16, 50}, "[＊]キー");
  nk2_ = Make<QLineEdit>(groupBox7_, "NK2", {72, 46, 121, 20});
  label4_ = MakeLabel(groupBox7_, "Label4", {16, 76}, "[－]キー");
  nk3_ = Make<QLineEdit>(groupBox7_, "NK3", {72, 72, 121, 20});

  QWidget* const order[] = {button2_, button3_, button4_, dirName_,  button1_, cbOtherData_, cbTime_, vwSize10_,
                            vwSize20_, spinEMax_, spinEMin_, cbMark_, cbPng_,   nk1_,        nk2_,    nk3_};
  // Stops one short, so that each call chains order[i] to order[i + 1]; the tab order follows the
  // array, not the creation order.
  for (size_t i = 0; i + 1 < std::size(order); ++i) QWidget::setTabOrder(order[i], order[i + 1]);

  for (RangeSpin* spin : {spinEMax_, spinEMin_}) {
    // With keyboard tracking off, typing does not change value() until the edit is finished, which
    // is why FinishRangeEdit reapplies the rule to a focused field's text.
    spin->setKeyboardTracking(false);
    spin->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // Leaving carries the raw text, so the range rule sees what was typed rather than a value the
    // spin box has already corrected.
    connect(spin, &RangeSpin::Leaving, this, [this, spin](const QString& typed) { SpinEExit(spin, typed); });
  }
  connect(button1_, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(button2_, &QPushButton::clicked, this, [this] { Button2Click(); });
  // Cancel rejects, so Execute returns false and the record keeps only the changes made by a
  // special-mode chord.
  connect(button3_, &QPushButton::clicked, this, &QDialog::reject);
  connect(button4_, &QPushButton::clicked, this, [this] { Button4Click(); });

  // The dialog sees every key before its controls (and lets them have it).
  installEventFilter(this);
  // Only the children that exist now are filtered; a control added later would not trigger
  // FormKeyDown while it has focus.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

bool TConfigForm::Execute(TCnfData& cnf) {
  // Attach must come before FormCreate, which dereferences cnf_.
  Attach(cnf);
  FormCreate();
  CentreOnScreen(*this);
  button2_->setFocus();
  // Save and Apply call accept; Cancel and closing the window reject.
  const bool ok = exec() == QDialog::Accepted;
  // Cleared so that FormKeyDown ignores chords once the record may no longer exist.
  cnf_ = nullptr;
  return ok;
}

void TConfigForm::FormCreate() {
  const TCnfData& cnf = *cnf_;
  dirName_->setText(Q(ShownName(cnf.DataDir)));
  cbOtherData_->setChecked(cnf.UseOther);
  cbMark_->setChecked(cnf.LoadMarks);
  cbPng_->setChecked(cnf.AutoRecompress);
  cbTime_->setChecked(cnf.MissingTime);
  (cnf.LineStep == 20 ? vwSize20_ : vwSize10_)->setChecked(true);
  RangeFields ranges = DesignRanges;
  // Stored values are clamped to the design limits before display, e.g. a DispMax of 5000 shows as
  // 1100; the moving limits are recomputed only when a field is left.
  ranges.max.value = std::clamp(cnf.DispMax, ranges.max.low, ranges.max.high);
  ranges.min.value = std::clamp(cnf.DispMin, ranges.min.low, ranges.min.high);
  SetRanges(ranges);
  nk1_->setText(Q(cnf.NoiseKey1));
  nk2_->setText(Q(cnf.NoiseKey2));
  nk3_->setText(Q(cnf.NoiseKey3));
  label1_->setText(Q(SpecialModeName(cnf.SpecialMode)));
}

// Reads the current value and limits of both spin boxes, the input that LeaveRangeField works on.
RangeFields TConfigForm::Ranges() const {
  return {{spinEMax_->value(), spinEMax_->minimum(), spinEMax_->maximum()},
          {spinEMin_->value(), spinEMin_->minimum(), spinEMin_->maximum()}};
}

void TConfigForm::SetRanges(const RangeFields& f) {
  for (auto [spin, state] : {std::pair{spinEMax_, f.max}, std::pair{spinEMin_, f.min}}) {
    // Blocking signals keeps setRange and setValue from emitting while the pair is only half
    // updated.
    const QSignalBlocker block(spin);
    // The range is set before the value, so the new value is not clamped to the old limits.
    spin->setRange(state.low, state.high);
    spin->setValue(state.value);
  }
}

void TConfigForm::SpinEExit(RangeSpin* left, const QString& typed) {
  SetRanges(LeaveRangeField(Ranges(), left == spinEMax_ ? RangeSide::Max : RangeSide::Min, S(typed)));
}

void TConfigForm::FinishRangeEdit() {
  // Only the focused field can hold unfinished text; the other one went through the rule when it
  // was left.
  for (RangeSpin* spin : {spinEMax_, spinEMin_})
    if (spin->hasFocus()) SpinEExit(spin, spin->text());
}

void TConfigForm::CopyToRecord() {
  TCnfData& cnf = *cnf_;
  // Runs first, so the DispMax and DispMin read below reflect the typed text after the rule was
  // applied.
  FinishRangeEdit();
  // On NotFound or TooLong the choice carries the old DataDir, so the assignment below leaves it
  // unchanged.
  const DirectoryChoice dir = ChooseDataDir(S(dirName_->text()), cnf.DataDir);
  cnf.DataDir = dir.dataDir;
  cnf.UseOther = cbOtherData_->isChecked();
  cnf.LineStep = vwSize20_->isChecked() ? 20 : 10;
  cnf.DispMax = spinEMax_->value();
  cnf.DispMin = spinEMin_->value();
  cnf.LoadMarks = cbMark_->isChecked();
  cnf.AutoRecompress = cbPng_->isChecked();
  cnf.MissingTime = cbTime_->isChecked();
  // Each noise key is cut to what the settings file can hold, so the record matches what will be
  // saved.
  cnf.NoiseKey1 = CutSettingsText(S(nk1_->text()));
  cnf.NoiseKey2 = CutSettingsText(S(nk2_->text()));
  cnf.NoiseKey3 = CutSettingsText(S(nk3_->text()));
  // The other settings are taken; the observer learns that the directory
  // was not, rather than finding the old one at the next start.
  if (dir.verdict == DirectoryVerdict::NotFound)
    dialogs_.Inform(Substitute(Pick(msg::DirectoryNotFound, cnf.Language), S(dirName_->text())));
  else if (dir.verdict == DirectoryVerdict::TooLong)
    dialogs_.Inform(Substitute(Pick(msg::DirectoryNameTooLong, cnf.Language), S(dirName_->text())));
}

void TConfigForm::Button4Click() {
  CopyToRecord();
  // Apply also closes the dialog as accepted, but it does not write the settings file.
  accept();
}

void TConfigForm::Button2Click() {
  CopyToRecord();
  try {
    // Only exceptions derived from std::exception are caught and shown here.
    SaveSettings(*cnf_);
  } catch (const std::exception& e) {
    // The values are applied in memory; the dialog still closes with OK so
    // that the window follows them.
    dialogs_.ShowError(e.what());
  }
  accept();
}

void TConfigForm::Button1Click() {
  std::string directory;
  // The chosen directory only fills the text field; ChooseDataDir checks it when Save or Apply is
  // pressed.
  if (chooser_.Execute(directory)) dirName_->setText(Q(directory));
}

void TConfigForm::FormKeyDown(int qtKey, Qt::KeyboardModifiers modifiers) {
  const int chosen = ChordMode(qtKey, modifiers);
  if (chosen == 0 || !cnf_) return;
  // The record changes at once, so the mode stays toggled even if the dialog is then cancelled.
  cnf_->SpecialMode = ToggledMode(cnf_->SpecialMode, chosen);
  label1_->setText(Q(SpecialModeName(cnf_->SpecialMode)));
}

bool TConfigForm::eventFilter(QObject* watched, QEvent* event) {
  // A key event goes first to the control with the focus and then, when that
  // control leaves it, to its parents: it is looked at once, at the first.
  if (event->type() == QEvent::KeyPress) {
    // focusWidget is application-wide, so isAncestorOf tests whether the focus is inside this
    // dialog.
    const QWidget* focus = QApplication::focusWidget();
    // When the focus is outside this dialog or absent, the dialog itself counts as the first
    // receiver.
    const QObject* first = focus && isAncestorOf(focus) ? static_cast<const QObject*>(focus) : this;
    auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeat is skipped, so holding the chord toggles the mode once instead of flipping it on
    // every repeat.
    if (watched == first && !key->isAutoRepeat()) FormKeyDown(key->key(), key->modifiers());
  }
  // The event is always passed on, so the control still receives the key.
  return QDialog::eventFilter(watched, event);
}

}  // namespace velt
