#include "ui/form1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>

#include "core/build_config.h"
#include "core/cp932.h"
#include "core/directory_listing.h"
#include "core/echo_data_file.h"
#include "core/errors.h"
#include "core/file_names.h"
#include "core/mark_list_file.h"
#include "png/zuzizi.h"
#include "ui/drawing.h"
#include "ui/name_list_model.h"
#include "ui/image_box.h"
#include "ui/picture.h"
#include "ui/range_spin.h"
#include "ui/ui_font.h"

namespace velt {
namespace {

// Client area of the window at its opening (and smallest) size, below the
// menu bar: the image column 633 + the right column 124, the image area 404
// + the bottom band 124.
constexpr int ClientWidth = 757;
constexpr int ClientHeight = 528;
constexpr int RightColumn = 124;
constexpr int BottomBand = 124;
constexpr int Bevel = 2;

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string S(const QString& s) { return s.toStdString(); }

// Sets a flag for its lifetime.
class ScopedFlag {
public:
  explicit ScopedFlag(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
  ~ScopedFlag() { flag_ = was_; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
  bool& flag_;
  bool was_;
};

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The settings file keeps a directory in cp932, which reads back as UTF-8: a
// directory whose name the file system holds in cp932 bytes (copied from a
// Windows machine) is found under that spelling.
std::string ExistingDirectory(const std::string& dir) {
  if (dir.empty() || IsDirectory(dir)) return dir;
  for (const std::string& spelling : OtherSpellings(dir))
    if (IsDirectory(spelling)) return spelling;
  return dir;
}

QFrame* MakePanel(QWidget* parent, const char* name, bool bevelled) {
  auto* panel = new QFrame(parent);
  panel->setObjectName(name);
  if (bevelled) {
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
  }
  return panel;
}

template <typename W>
W* Make(QWidget* parent, const char* name) {
  auto* w = new W(parent);
  w->setObjectName(name);
  return w;
}


}  // namespace

TForm1::TForm1(Dialogs& dialogs, std::string programPath, AutoRecompressHook autoRecompress, QWidget* parent)
    : QMainWindow(parent), dialogs_(dialogs), programPath_(std::move(programPath)) {
  SaveDialog1 = [this] { return RunSaveDialog1(); };
  if (autoRecompress)
    table_.SetRecompressHook([this, hook = std::move(autoRecompress)](const std::string& fileName) {
      return hook(fileName, cnf_, dialogs_);
    });
  setObjectName("Form1");
  setWindowTitle("VeltView");
  setFont(UiFont());
  CreateControls();
  CreateMenus();
  // The opening size is also the smallest.
  const QSize opening(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
  setMinimumSize(opening);
  resize(opening);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(opening.width() / 2, opening.height() / 2));
  show();
  FormCreate();
}

TForm1::~TForm1() = default;

// ---------------------------------------------------------------------------
// Controls

void TForm1::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName("Client");
  setCentralWidget(client);

  panel1_ = MakePanel(client, "Panel1", true);
  panel2_ = MakePanel(client, "Panel2", false);
  panel3_ = MakePanel(client, "Panel3", false);
  panel4_ = MakePanel(panel2_, "Panel4", true);
  panel5_ = MakePanel(panel2_, "Panel5", true);
  panel6_ = MakePanel(panel3_, "Panel6", true);
  panel7_ = MakePanel(panel3_, "Panel7", true);

  imageM_ = Make<ImageBox>(panel1_, "ImageM");
  imageVT_ = Make<ImageBox>(panel6_, "ImageVT");
  imageVD_ = Make<ImageBox>(panel6_, "ImageVD");
  imageVL_ = Make<ImageBox>(panel6_, "ImageVL");
  for (ImageBox* strip : {imageVT_, imageVD_, imageVL_}) strip->setCursor(Qt::CrossCursor);
  imageVT_->SetImage(BlackImage(StripTopSize));
  imageVD_->SetImage(BlackImage(StripMiddleSize));
  imageVL_->SetImage(BlackImage(StripBottomSize));
  imageView_ = Make<ImageBox>(panel7_, "ImageView");
  imageView_->SetImage(BlackImage(MagnifierSize));
  imageView_->setGeometry(Bevel, Bevel, MagnifierSize.width(), MagnifierSize.height());

  // Right column, top: the file list and the display range.
  fileListBox1_ = Make<QListView>(panel4_, "FileListBox1");
  fileModel_ = new NameListModel(fileListBox1_);
  fileModel_->SetNames(&files_);
  fileListBox1_->setModel(fileModel_);
  fileListBox1_->setGeometry(Bevel, Bevel, 120, 127);
  fileListBox1_->setFocusPolicy(Qt::ClickFocus);
  fileListBox1_->setSelectionMode(QAbstractItemView::SingleSelection);
  fileListBox1_->setUniformItemSizes(true);
  fileListBox1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fileListBox1_->setTextElideMode(Qt::ElideNone);  // a long name is cut, not shortened
  label6_ = Make<QLabel>(panel4_, "Label6");
  label6_->setText("f1(High)");
  label6_->setGeometry(6, 139, 50, 16);
  spinEMax_ = Make<RangeSpin>(panel4_, "SpinEMax");
  spinEMax_->setGeometry(56, 136, 57, 21);
  label7_ = Make<QLabel>(panel4_, "Label7");
  label7_->setText("f2(Low)");
  label7_->setGeometry(6, 163, 50, 16);
  spinEMin_ = Make<RangeSpin>(panel4_, "SpinEMin");
  spinEMin_->setGeometry(56, 160, 57, 21);
  for (RangeSpin* spin : {spinEMax_, spinEMin_}) {
    spin->setFocusPolicy(Qt::ClickFocus);
    if (auto* edit = spin->findChild<QLineEdit*>()) edit->setFocusPolicy(Qt::ClickFocus);
    spin->setKeyboardTracking(false);
  }
  spinEMax_->setRange(range_.HighLimits().low, range_.HighLimits().high);
  spinEMax_->setValue(1050);
  spinEMin_->setRange(range_.LowLimits().low, range_.LowLimits().high);
  spinEMin_->setValue(900);

  // Right column, below: the entry panel.
  echoF_ = Make<QLineEdit>(panel5_, "echoF");
  echoF_->setGeometry(5, 8, 92, 20);
  echoF_->setText("File Nam");
  mark_ = Make<QCheckBox>(panel5_, "Mark");
  mark_->setGeometry(104, 8, 17, 17);
  mark_->setFocusPolicy(Qt::ClickFocus);
  echoT_ = Make<QLineEdit>(panel5_, "echoT");
  echoT_->setGeometry(5, 33, 113, 20);
  for (QLineEdit* readOnly : {echoF_, echoT_}) {
    // "2612132300.png" and "2026/12/13 23:50" stand whole in the fields.
    readOnly->setFont(UiFixedFont());
    readOnly->setReadOnly(true);
    readOnly->setFocusPolicy(Qt::ClickFocus);
    QPalette p = readOnly->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    readOnly->setPalette(p);
  }
  struct Row {
    QLabel** label;
    const char* labelName;
    const char* caption;
    QLineEdit** field;
    const char* fieldName;
  } rows[] = {{&labelEcho_, "LabelEcho", "Echo", &echoEcho_, "EchoEcho"},
              {&labelLong_, "LabelLong", "Long Echo", &echoLong_, "EchoLong"},
              {&labelOthe_, "LabelOthe", "Other Data", &echoOthe_, "EchoOthe"},
              {&labelTime_, "LabelTime", "Time", &echoTime_, "EchoTime"},
              {&labelMemo_, "LabelMemo", "Memo", &echoMemo_, "EchoMemo"}};
  int top = 57;
  for (const Row& row : rows) {
    *row.label = Make<QLabel>(panel5_, row.labelName);
    (*row.label)->setText(row.caption);
    (*row.label)->setGeometry(3, top + 4, 70, 14);
    *row.field = Make<QLineEdit>(panel5_, row.fieldName);
    (*row.field)->setGeometry(72, top, 46, 20);
    (*row.field)->setFocusPolicy(Qt::StrongFocus);
    top += 24;
  }
  label0_ = Make<QLabel>(panel5_, "Label0");
  label0_->setAlignment(Qt::AlignCenter);
  label0_->setText("X = 10");
  label0_->setGeometry(Bevel, 221 - Bevel - 17, 120, 17);

  // Keys of the entry controls, the list and the spin fields; the pointer
  // over the images (followed also with no button held) and the bookmark.
  for (QWidget* w : std::initializer_list<QWidget*>{echoEcho_, echoLong_, echoOthe_, echoTime_, echoMemo_, mark_,
                                                    fileListBox1_, spinEMax_, spinEMin_})
    w->installEventFilter(this);
  // Counts are typed as plain keys, whatever input method the observer uses
  // for the memo.
  for (QLineEdit* count : {echoEcho_, echoLong_, echoOthe_, echoTime_})
    count->setAttribute(Qt::WA_InputMethodEnabled, false);
  for (ImageBox* image : {imageM_, imageVT_, imageVD_, imageVL_, imageView_}) {
    image->setMouseTracking(image != imageView_);
    image->installEventFilter(this);
  }
  modifierRepeat_ = new QTimer(this);
  connect(modifierRepeat_, &QTimer::timeout, this, [this] { RepeatHeldModifier(); });

  connect(fileListBox1_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
    if (!selecting_) Guarded([this] { FileListBox1Change(); });
  });
  // A range field is judged as it is left, whatever was typed into it.
  connect(spinEMax_, &RangeSpin::Leaving, this, [this] { Guarded([this] { SpinEMaxExit(); }); });
  connect(spinEMin_, &RangeSpin::Leaving, this, [this] { Guarded([this] { SpinEMinExit(); }); });
}

void TForm1::LayoutControls() {
  QWidget* client = centralWidget();
  const int w = client->width(), h = client->height();
  const int leftWidth = w - RightColumn, topHeight = h - BottomBand;
  panel1_->setGeometry(0, 0, leftWidth, topHeight);
  imageM_->setGeometry(Bevel, Bevel, leftWidth - 2 * Bevel, topHeight - 2 * Bevel);
  panel2_->setGeometry(leftWidth, 0, RightColumn, topHeight);
  panel4_->setGeometry(0, 0, RightColumn, 183);
  panel5_->setGeometry(0, 183, RightColumn, 221);
  panel3_->setGeometry(0, topHeight, w, BottomBand);
  panel6_->setGeometry(0, 0, leftWidth, BottomBand);
  panel7_->setGeometry(leftWidth, 0, RightColumn, BottomBand);
  const int stripWidth = leftWidth - 2 * Bevel;
  const int vt = StripTopSize.height(), vl = StripBottomSize.height();
  imageVT_->setGeometry(Bevel, Bevel, stripWidth, vt);
  imageVL_->setGeometry(Bevel, BottomBand - Bevel - vl, stripWidth, vl);
  imageVD_->setGeometry(Bevel, Bevel + vt, stripWidth, BottomBand - 2 * Bevel - vt - vl);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == centralWidget()) {
    if (event->type() == QEvent::Resize) LayoutControls();
    return QMainWindow::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      if (KeyEvent(watched, static_cast<QKeyEvent*>(event))) return true;
      break;
    case QEvent::InputMethod:
      // Composed text would bypass the key map: the count fields take none.
      if (IsCountField(watched)) return true;
      break;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
      if (PointerEvent(watched, event)) return true;
      break;
    default: break;
  }
  return QMainWindow::eventFilter(watched, event);
}

QLineEdit* TForm1::Field(EntryField field) const {
  switch (field) {
    case EntryField::Echo: return echoEcho_;
    case EntryField::Long: return echoLong_;
    case EntryField::Other: return echoOthe_;
    case EntryField::Time: return echoTime_;
    case EntryField::Memo: return echoMemo_;
  }
  return echoEcho_;
}

const QImage& TForm1::Picture() const { return imageM_->Image(); }

int TForm1::SelectedIndex() const {
  const QModelIndex current = fileListBox1_->currentIndex();
  return current.isValid() ? current.row() : -1;
}

// ---------------------------------------------------------------------------
// Start-up

void TForm1::FormCreate() {
  centralWidget()->installEventFilter(this);
  LayoutControls();
  closeFlag_ = false;
  pointer_.Reset();
  if (ndg0_) ndg0_->menuAction()->setVisible(DebugBuild);
  dgLabel_->setVisible(DebugBuild);
  dgLabel2_->setVisible(true);
  table_.InitTable();
  SetFileNames(ListFileNames(".", mask_));  // the list starts on the process's current directory
  DefaultSettings(cnf_, programPath_);
  LoadSettings(cnf_, programPath_, dialogs_);
  // Each step that reads a file reports its own failure, and the start-up
  // goes on with what it has, so a damaged file never leaves the window
  // half made.
  Guarded([this] { ApplySettings(); });
  ApplyLanguage();
  journal_.SetDirectory(CurrentDirectory());
  SelectRow(files_.empty() ? -1 : 0);
  Guarded([this] { OfferDataFile(); });
  table_.AddFiles(files_);
  MakeViewBitmap();
  if (cnf_.LoadMarks && FileExists(MarkListFileName)) Guarded([this] { LoadMarkList(table_, MarkListFileName); });
  // After the mark list: the journal's marks are the later ones.
  Guarded([this] { OfferJournal(); });
  RebuildStrips();
  Guarded([this] { FileListBox1Change(); });
}

void TForm1::ApplySettings() {
  // A directory that exists but cannot be entered must not leave the rest of
  // the window out of line with the settings (labels, Time conversion): the
  // other steps run first, then its error is reported.
  std::exception_ptr directoryError;
  cnf_.DataDir = ExistingDirectory(cnf_.DataDir);
  if (!cnf_.DataDir.empty() && IsDirectory(cnf_.DataDir)) {
    try {
      ApplyFilePath(cnf_.DataDir);
    } catch (...) {
      directoryError = std::current_exception();
    }
  }
  spinEMax_->setValue(cnf_.DispMax);
  SpinEMaxExit();
  spinEMin_->setValue(cnf_.DispMin);
  SpinEMinExit();
  ApplyOtherFieldState();
  MakeViewBitmap();
  FillFields();
  ApplyFieldLayout();
  if (directoryError) std::rethrow_exception(directoryError);
}

void TForm1::ApplyLanguage() {
  std::string title(caption::WindowTitle);
  if (DebugBuild) title += " for " + LanguageName(cnf_.Language);
  setWindowTitle(Q(title));
  for (QFrame* panel : {panel1_, panel2_, panel3_, panel4_, panel5_, panel6_, panel7_}) panel->setWindowTitle(QString());
  label0_->clear();
  if (cnf_.Language == 0 || cnf_.Language == 1)
    for (const MenuItem& item : captioned_) item.action->setText(Q(Pick(*item.caption, cnf_.Language)));
}

void TForm1::OfferDataFile() {
  if (!FileExists(EchoDataFileName)) return;
  if (dialogs_.AskYesNo(PickText(msg::ReadEchoData, cnf_.Language))) ReadDataFile(table_, EchoDataFileName);
}

void TForm1::OfferJournal() {
  if (!FileExists(journal_.Path())) return;
  const JournalContents journal = ReadJournal(journal_.Path());
  const int language = cnf_.Language;
  const auto damagedNotice = [&] {
    if (journal.Damaged > 0)
      dialogs_.Inform(SubstituteNumber(Pick(msg::JournalDamaged, language), (long long)journal.Damaged));
  };
  try {
    if (journal.Entries.empty()) {
      // Nothing to restore; what is there is kept aside, never deleted.
      if (journal.Damaged > 0) journal_.SetAside();
      damagedNotice();
      return;
    }
    if (!dialogs_.AskYesNo(SubstituteNumber(Pick(msg::JournalRestore, language), (long long)journal.Entries.size()))) {
      journal_.SetAside();
      return;
    }
    ReplayJournal(table_, journal.Entries);
    if (journal.Damaged > 0) {
      // The journal goes on without its damaged lines, which stay in the
      // ".bak": one line per restored record, its state as restored.
      std::vector<std::string> lines;
      for (const JournalEntry& e : journal.Entries)
        if (const TEData0* r = table_.Find(e.FileName)) lines.push_back(FormatJournalLine(*r));
      journal_.SetAside();
      journal_.Rewrite(lines);
      damagedNotice();
    }
  } catch (const FileError& e) {
    ReportJournalFailure(e);
  }
}

void TForm1::Journal(const std::string& line) {
  try {
    journal_.Append(line);
  } catch (const std::exception& e) {
    ReportJournalFailure(e);
  }
}

void TForm1::JournalIfChanged(std::string_view name, const std::string& lastLine) {
  const TEData0* record = table_.Find(name);
  if (!record) return;
  std::string line = FormatJournalLine(*record);
  if (line != lastLine) Journal(line);
}

void TForm1::ReportJournalFailure(const std::exception& e) {
  // Once: the tally goes on in memory, and the data file is saved as ever.
  if (journalFailureShown_) return;
  journalFailureShown_ = true;
  dialogs_.ShowError(Substitute(Pick(msg::JournalUnwritable, cnf_.Language), ShownName(e.what())));
}

// ---------------------------------------------------------------------------
// The file list

void TForm1::SetFileNames(NameList listed) {
  const ScopedFlag selecting(selecting_);
  fileModel_->SetNames(nullptr);
  files_ = std::move(listed);
  fileModel_->SetNames(&files_);  // no row is current after a reset
}

void TForm1::EnterDirectory(const std::string& dir) {
  // Listed first: a directory that cannot be read leaves the window where
  // it was, its list, its current directory and its table in line.
  NameList listed = ListFileNames(dir, mask_);
  if (::chdir(dir.c_str()) != 0) throw FileError::FromErrno(ShownName(dir));
  SetFileNames(std::move(listed));
}

void TForm1::SelectRow(int row) {
  // The list's own signal must not show the image: the caller does.
  const ScopedFlag selecting(selecting_);
  if (row < 0) {
    fileListBox1_->selectionModel()->clear();
  } else {
    fileListBox1_->setCurrentIndex(fileModel_->index(row));
  }
}

void TForm1::ApplyFilePath(const std::string& text) {
  if (text.empty()) return;
  const int row = SelectedIndex();
  if (row >= 0 && SameIgnoringCase(text, CurrentDirectory() + "/" + std::string(files_[size_t(row)]))) return;

  // Split into directory and file name; a text that names a directory is all
  // directory. Names are bytes: a cp932 trail byte is never a "/".
  std::string dirPart, namePart;
  const std::size_t slash = text.rfind('/');
  if (IsDirectory(text)) {
    dirPart = text;
  } else {
    namePart = text.substr(slash == std::string::npos ? 0 : slash + 1);
    if (slash != std::string::npos) dirPart = slash == 0 ? "/" : text.substr(0, slash);
  }
  if (!dirPart.empty() && !SameDirectory(dirPart, ".")) {
    EnterDirectory(dirPart);
    FileListBox1Change();  // no selection: the shown image stays
  }

  // A wildcard makes a new mask, unless a file has that very name (as it may
  // here, and the list then holds it).
  if (namePart.find_first_of("*?") != std::string::npos && !IsFile(namePart)) {
    NameList listed = ListFileNames(".", namePart);
    mask_ = namePart;
    SetFileNames(std::move(listed));
    return;
  }
  if (namePart.empty()) return;
  const int current = SelectedIndex();
  if (current >= 0 && SameIgnoringCase(namePart, files_[size_t(current)])) return;
  const std::size_t found = files_.FindIgnoringCase(namePart);
  SelectRow(found == NameList::npos ? -1 : int(found));
  FileListBox1Change();
  if (!IsFile(namePart)) throw VeltError(Substitute(msg::InvalidFileName, ShownName(text)));
}

void TForm1::FileListBox1Change() {
  const int row = SelectedIndex();
  if (row < 0) return;
  const std::string name(files_[size_t(row)]);
  if (DebugBuild) dgLabel_->setText(Q(ShownName(CurrentDirectory() + "/" + name)));
  {
    TZUZIZI png;
    png.LoadFromFile(name);
    // A file that ends before its image data decodes quietly to nothing;
    // showing that as a blank image would invite a tally of an empty slot.
    if (png.Empty()) throw VeltError(Substitute(Pick(msg::NoImageData, cnf_.Language), ShownName(name)));
    ConvertInto(png.EffectiveImage(), imageM_->Image());
    imageM_->Changed();
    pointer_.PictureReplaced();
  }
  RebuildStrips();
  FillFields();
  if (isVisible()) {
    echoEcho_->setFocus();
    echoEcho_->selectAll();
  }
}

void TForm1::NextImage() {
  CommitFields();
  const int row = SelectedIndex();
  if (row >= int(files_.size()) - 1) return;
  ApplyFilePath(std::string(files_[size_t(row + 1)]));
}

void TForm1::PrevImage() {
  CommitFields();
  const int row = SelectedIndex();
  if (row <= 0) return;
  ApplyFilePath(std::string(files_[size_t(row - 1)]));
}

// ---------------------------------------------------------------------------
// Display

void TForm1::RebuildStrips() {
  const QImage& picture = Picture();
  CopyStrips(picture, range_.TopRow(), range_.BottomRow(), imageVT_->Image(), imageVD_->Image(), imageVL_->Image());
  for (ImageBox* strip : {imageVT_, imageVD_, imageVL_}) strip->Changed();
  if (DefaultMagnifierView(picture, imageView_->Image())) imageView_->Changed();
  timeMarkX_ = FindTimeMark(picture);
  if (DebugBuild) dgLabel_->setText("TimeStamp:" + QString::number(timeMarkX_));
  label0_->clear();
  pointer_.StripsRebuilt();
}

void TForm1::SpinEMaxExit() {
  // The field's text, not its last accepted value: a number typed beyond the
  // limits is brought into them, any other text counts as the lowest allowed
  // value.
  const int v = range_.LeaveHigh(WholeNumber(S(spinEMax_->text())).value_or(range_.HighLimits().low));
  spinEMax_->setValue(v);
  const QSignalBlocker block(spinEMin_);
  spinEMin_->setMaximum(range_.LowLimits().high);
  cnf_.DispMax = v;
  RebuildStrips();
}

void TForm1::SpinEMinExit() {
  const int v = range_.LeaveLow(WholeNumber(S(spinEMin_->text())).value_or(range_.LowLimits().low));
  spinEMin_->setValue(v);
  const QSignalBlocker block(spinEMax_);
  spinEMax_->setMinimum(range_.HighLimits().low);
  cnf_.DispMin = v;
  RebuildStrips();
}

void TForm1::MakeViewBitmap() {
  overlay_ = velt::MakeViewBitmap(imageView_->Image().size(), cnf_.LineStep, cnf_.SpecialMode);
}

void TForm1::UpdateMagnifier(const std::string& senderName, int px, int py) {
  try {
    MagnifierInput in;
    in.source = SourceOfName(senderName);
    in.px = px;
    in.py = py;
    in.topRow = range_.TopRow();
    in.bottomRow = range_.BottomRow();
    in.topStripHeight = imageVT_->height();
    in.middleStripHeight = std::max(1, imageVD_->height());
    DrawMagnifier(Picture(), MagnifierOrigin(in, Picture().size()), overlay_, imageView_->Image());
    imageView_->Changed();
  } catch (...) {
    // The magnifier follows the pointer; a failure just leaves it as it was.
  }
}

// ---------------------------------------------------------------------------
// Entry

void TForm1::FillFields() {
  const int row = SelectedIndex();
  if (row < 0) {
    for (QLineEdit* field : {echoT_, echoEcho_, echoLong_, echoTime_, echoMemo_, echoOthe_}) field->clear();
    mark_->setChecked(false);
    return;
  }
  const std::string name(files_[size_t(row)]);
  ShowRecordName(name);
  const TRecordFields rec = table_.GetRecord(name);
  // A stored Time that is not a number (a hand-edited data file) is shown as
  // it stands and reported after every field shows this record: fields left
  // with the previous image's values would be committed into this one.
  std::string time = ShownText(rec.ObsMinutes);
  std::exception_ptr timeError;
  try {
    time = TimeToShow(time, Mode());
  } catch (const VeltError&) {
    timeError = std::current_exception();
  }
  echoT_->setText(Q(ShownText(rec.SlotText)));
  echoT_->setCursorPosition(0);
  echoEcho_->setText(Q(ShownText(rec.EchoCount)));
  echoLong_->setText(Q(ShownText(rec.LongEchoCount)));
  echoTime_->setText(Q(time));
  echoMemo_->setText(Q(ShownText(rec.Memo)));
  echoOthe_->setText(Q(ShownText(rec.OtherCount)));
  mark_->setChecked(rec.Marked);
  if (timeError) std::rethrow_exception(timeError);
}

void TForm1::ShowRecordName(const std::string& name) {
  recordName_ = name;
  echoF_->setText(Q(ShownName(name)));
  echoF_->setCursorPosition(0);  // a long name shows its start
}

std::string TForm1::RecordName() const {
  // Whatever else set or cleared the field names the record by its text.
  const QString text = echoF_->text();
  return text == Q(ShownName(recordName_)) ? recordName_ : S(text);
}

void TForm1::CommitFields() {
  const std::string name = RecordName();
  if (name.empty() || !table_.Find(name)) return;
  const EntryTexts typed{S(echoEcho_->text()), S(echoLong_->text()), S(echoOthe_->text()), S(echoTime_->text()),
                         S(echoMemo_->text())};
  const CommitCheck check = CheckEntry(typed, Mode());
  if (check.inputError) {
    dialogs_.Message(PickText(msg::InputError, cnf_.Language));
    return;
  }
  // The counts are digits by now; the memo keeps the bytes it was read with
  // unless the observer changed it.
  const EntryTexts& s = check.stored;
  const std::string memo = StoredText(table_.GetRecord(name).Memo, s.memo);
  const bool mark = mark_->isChecked();
  // The change is in the journal before the commit's recompression runs,
  // which takes its time; a hook that fails leaves the mark untaken, and the
  // journal follows.
  std::string journaled = FormatJournalLine(*table_.Find(name));
  const std::string committed =
      FormatJournalLine(table_.CommittedRecord(name, s.echo, s.longEcho, s.time, memo, s.other, mark));
  if (committed != journaled) {
    Journal(committed);
    journaled = committed;
  }
  try {
    table_.CommitRecord(name, s.echo, s.longEcho, s.time, memo, s.other, mark);
  } catch (...) {
    JournalIfChanged(name, journaled);
    throw;
  }
}

void TForm1::ResetRecordOf(const std::string& name) {
  const TEData0* record = table_.Find(name);
  if (!record) return;
  const std::string before = FormatJournalLine(*record);
  table_.ResetRecord(name);
  JournalIfChanged(name, before);
}

void TForm1::ApplyFieldLayout() {
  layout_ = LayoutFor(cnf_.SpecialMode, cnf_.MissingTime, layout_);
  const std::pair<EntryField, QLabel*> fields[] = {{EntryField::Echo, labelEcho_},
                                                   {EntryField::Long, labelLong_},
                                                   {EntryField::Other, labelOthe_},
                                                   {EntryField::Time, labelTime_},
                                                   {EntryField::Memo, labelMemo_}};
  for (const auto& [field, label] : fields) {
    QLineEdit* edit = Field(field);
    edit->move(edit->x(), layout_.FieldTop(field));
    label->move(label->x(), layout_.LabelTop(field));
  }
  labelLong_->setText(Q(layout_.longLabel));
  labelOthe_->setText(Q(layout_.otherLabel));
  labelTime_->setText(Q(layout_.timeLabel));
  for (size_t i = 0; i + 1 < layout_.order.size(); ++i)
    QWidget::setTabOrder(Field(layout_.order[i]), Field(layout_.order[i + 1]));
}

void TForm1::ApplyOtherFieldState() {
  echoOthe_->setEnabled(cnf_.UseOther);
  QPalette p = echoMemo_->palette();
  if (!cnf_.UseOther) p.setColor(QPalette::Disabled, QPalette::Base, p.color(QPalette::Button));
  echoOthe_->setPalette(p);
}

// ---------------------------------------------------------------------------
// Closing

void TForm1::RefreshShownImage() {
  try {
    FileListBox1Change();
  } catch (const std::exception&) {
    // The selected file, or its stored Time, was already reported when it
    // was selected; the fields still drop what was typed and not committed.
    try {
      FillFields();
    } catch (const VeltError&) {
      // The fields show the record; its Time stays as stored.
    }
  }
}

bool TForm1::SaveDataFileInto(const std::string& dir, bool askOverwrite) {
  const std::string path = dir.empty() ? std::string(EchoDataFileName) : dir + "/" + EchoDataFileName;
  if (askOverwrite) {
    if (!SaveDataFile(table_, path, dialogs_, cnf_.Language)) return false;
  } else {
    WriteDataFile(table_, path);
  }
  // The data file holds every change now: the journal of its directory has
  // nothing left to keep.
  if (SameDirectory(dir.empty() ? "." : dir, journal_.Directory())) Guarded([this] { journal_.Remove(); });
  return true;
}

void TForm1::SaveAndExit() {
  RefreshShownImage();
  closeFlag_ = true;
  hide();
  try {
    SaveDataFileInto("", false);
  } catch (...) {
    // The data are still only in memory: stay open, and let the close
    // question ask again.
    closeFlag_ = false;
    show();
    throw;
  }
  close();
}

bool TForm1::FormCloseQuery() {
  bool canClose = true;
  if (!closeFlag_) {
    try {
      RefreshShownImage();
      if (table_.IsModified()) {
        switch (dialogs_.AskYesNoCancel(PickText(msg::SaveEchoData, cnf_.Language))) {
          case Answer::Cancel: canClose = false; break;
          case Answer::Yes: SaveDataFileInto("", true); break;
          case Answer::No: break;
        }
      }
    } catch (const std::exception& e) {
      // A data file that could not be written keeps the window open.
      dialogs_.ShowError(e.what());
      canClose = false;
    }
  }
  Guarded([this] { SaveMarkList(table_, MarkListFileName); });
  // The window closes: the values were saved, or the observer chose to
  // discard them. Only a run that never closed leaves a journal.
  if (canClose) Guarded([this] { journal_.Remove(); });
  return canClose;
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (FormCloseQuery()) {
    event->accept();
    emit Closed();
  } else {
    event->ignore();
  }
}

}  // namespace velt
