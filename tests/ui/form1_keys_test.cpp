// The tally through the real window: keys typed into its controls and
// pointer events over its images, on a directory of small spectrograms, with
// scripted message boxes. Ends with one whole tally saved to the files.
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/text_file.h"
#include "settings/settings.h"
#include "ui/display.h"
#include "ui/form1.h"
#include "ui/image_box.h"

namespace velt {
namespace {

// Four ten-minute slots of 1 December 2026.
constexpr const char* Names[] = {"2612010000.png", "2612010010.png", "2612010020.png", "2612010030.png"};

// A 629 x 400 picture, so that a control position is a picture position at
// the opening size: one background colour per image, a gradient across the
// columns, and the time mark at column 61 + i.
void WriteSpectrogram(const QString& path, int i) {
  QImage image(629, 400, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(40 + 50 * i, x % 200, y % 250));
  const int tick = 61 + i;
  image.setPixel(tick, 91, qRgb(0, 0, 0));
  for (int y = 92; y <= 94; ++y) image.setPixel(tick, y, qRgb(255, 255, 0));
  ASSERT_TRUE(image.save(path, "PNG"));
}

class Form1KeysTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    previousDir_ = QDir::currentPath();
    for (int i = 0; i < 4; ++i) WriteSpectrogram(dir_.filePath(Names[i]), i);
    DefaultSettings(cnf_, ProgramPath());
  }
  void TearDown() override {
    if (form_ && form_->isVisible()) {
      dialogs_.Script({Answer::No, Answer::No});
      form_->close();
    }
    form_.reset();
    QDir::setCurrent(previousDir_);
  }

  std::string StdPath(const char* name) const { return dir_.filePath(name).toStdString(); }
  std::string ProgramPath() const { return StdPath("veltview"); }

  TForm1& Start() {
    const SettingsImage image = MakeSettingsImage(cnf_);
    WriteFileBytes(StdPath("veltview.ini"),
                   std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    form_ = std::make_unique<TForm1>(dialogs_, ProgramPath());
    form_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    return *form_;
  }

  template <typename T = QWidget>
  T* Child(const char* name) {
    T* child = form_->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QLineEdit* Edit(const char* name) { return Child<QLineEdit>(name); }
  QString Text(const char* name) { return Edit(name)->text(); }
  QString Readout() { return Child<QLabel>("Label0")->text(); }
  QWidget* Focused() { return QApplication::focusWidget(); }
  std::string Shown() { return Text("echoF").toStdString(); }
  const TEData0& Record(const char* name) { return *form_->Table().Find(name); }

  // Keys go to the control that has the focus, as the keyboard's do.
  void Click(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) { QTest::keyClick(Focused(), key, mods); }
  // Keys QTest cannot name (the Japanese keyboard's), as the platform sends them.
  void JapaneseKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = Focused();
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(Focused(), &release);
  }
  // A key typed while Shift is held down (QTest would press and release
  // Shift around it).
  void ShiftedKey(Qt::Key key, const char* text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ShiftModifier, text);
    QApplication::sendEvent(Focused(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::ShiftModifier, text);
    QApplication::sendEvent(Focused(), &release);
  }
  void Type(const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(Focused(), *c);
  }
  void Focus(const char* control) {
    Child(control)->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(Focused(), Child(control));
  }

  // Pointer events over an image control, with the buttons and keys held.
  void Move(const char* control, QPoint at, Qt::MouseButtons buttons = Qt::NoButton,
            Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QWidget* w = Child(control);
    QMouseEvent e(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, buttons, keys);
    QApplication::sendEvent(w, &e);
  }
  void Button(QEvent::Type type, const char* control, Qt::MouseButton button, QPoint at,
              Qt::MouseButtons held, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QWidget* w = Child(control);
    QMouseEvent e(type, at, w->mapToGlobal(at), button, held, keys);
    QApplication::sendEvent(w, &e);
  }
  // The first move after an image is shown only arms the tracking.
  void Arm() { Move("ImageM", {0, 0}); }

  QImage Bitmap(const char* control) { return Child<ImageBox>(control)->Image(); }
  static std::vector<int> ChangedColumns(const QImage& now, const QImage& was) {
    std::vector<int> columns;
    for (int x = 0; x < now.width(); ++x)
      for (int y = 0; y < now.height(); ++y)
        if (now.pixel(x, y) != was.pixel(x, y)) {
          columns.push_back(x);
          break;
        }
    return columns;
  }
  std::vector<std::string> Errors() {
    std::vector<std::string> texts;
    for (const auto& e : dialogs_.Log())
      if (e.kind == "error") texts.push_back(e.text);
    return texts;
  }

  QTemporaryDir dir_;
  QString previousDir_;
  TCnfData cnf_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<TForm1> form_;
};

// --- Typing into the count fields ---------------------------------------

TEST_F(Form1KeysTest, CountFieldsTakeDigitsAndBackspaceAndActOnLettersInEitherCase) {
  Start();
  ASSERT_EQ(Focused(), Child("EchoEcho"));
  Type("a7");
  EXPECT_EQ(Text("EchoEcho"), "7");
  Type("4");
  Click(Qt::Key_Backspace);
  EXPECT_EQ(Text("EchoEcho"), "7");
  Click(Qt::Key_Delete);  // Delete still edits
  Click(Qt::Key_Left);    // consumed: the caret does not move (the pointer is nudged)
  Type("9");
  EXPECT_EQ(Text("EchoEcho"), "79");
  Type("z");
  EXPECT_EQ(Text("EchoEcho"), "0");
  EXPECT_EQ(Edit("EchoEcho")->selectedText(), "0");

  // Keypad digits type as the main keyboard's.
  QTest::keyClick(Focused(), Qt::Key_5, Qt::KeypadModifier);
  EXPECT_EQ(Text("EchoEcho"), "5");

  // Lower-case commands act as the upper-case ones: "n" steps on, "b" back.
  Type("n");
  EXPECT_EQ(Shown(), Names[1]);
  EXPECT_EQ(Record(Names[0]).EchoCount, "5");
  Type("B");
  EXPECT_EQ(Shown(), Names[0]);
  Type("+");
  EXPECT_EQ(Shown(), Names[0]);  // at the first image only the commit
  EXPECT_TRUE(dialogs_.Log().empty());

  // "u" drops what was typed, "k" clears the stored record.
  Type("8");
  Type("u");
  EXPECT_EQ(Text("EchoEcho"), "5");
  Type("k");
  EXPECT_EQ(Text("EchoEcho"), "");
  EXPECT_FALSE(Record(Names[0]).HasData());
}

// Alt with a key belongs to the menu bar, and an input method composes text
// without key events: neither may put a letter into a count field, where it
// would only fail the next commit.
TEST_F(Form1KeysTest, CountFieldsTakeNoLettersWithAltOrFromAnInputMethod) {
  Start();
  Type("4");
  QTest::keyClick(Focused(), Qt::Key_A, Qt::AltModifier);
  QTest::keyClick(Focused(), Qt::Key_7, Qt::AltModifier);
  EXPECT_EQ(Text("EchoEcho"), "4");
  QInputMethodEvent composed;
  composed.setCommitString(QString::fromUtf8("\xE3\x81\x82"));  // あ
  QApplication::sendEvent(Focused(), &composed);
  EXPECT_EQ(Text("EchoEcho"), "4");
  EXPECT_FALSE(Edit("EchoLong")->testAttribute(Qt::WA_InputMethodEnabled));
  // The memo takes both.
  Focus("EchoMemo");
  QApplication::sendEvent(Focused(), &composed);
  EXPECT_EQ(Text("EchoMemo"), QString::fromUtf8("\xE3\x81\x82"));
}

TEST_F(Form1KeysTest, GAndVDoNothingUntilTheirWindowsExist) {
  TForm1& form = Start();
  Type("gv");
  EXPECT_TRUE(dialogs_.Log().empty());
  EXPECT_EQ(Text("EchoEcho"), "");
  int shown = 0;
  form.ShowGraph = [&] { ++shown; };
  form.ShowEchoData = [&] { shown += 10; };
  Type("Gv");
  EXPECT_EQ(shown, 11);
}

TEST_F(Form1KeysTest, QClosesTheWindowThroughTheCloseQuery) {
  TForm1& form = Start();
  Type("3");
  Click(Qt::Key_Return);  // stored: the close question comes
  dialogs_.Script(Answer::No);
  Type("q");
  EXPECT_FALSE(form.isVisible());
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].kind, "yesnocancel");
}

TEST_F(Form1KeysTest, NoiseKeysFollowTheSettings) {
  struct Case {
    const char* what;
    bool missingTime;
    int specialMode;
    std::string noiseKey3;
    const char* echoBefore;
    const char* timeBefore;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* memo;
    const char* echo;
    const char* time;
  } cases[] = {
      {"'-' puts NoiseKey3 (IF), Echo 0, Time 10 -> 0", false, 0, "IF", "", "10", Qt::Key_Minus, Qt::NoModifier,
       "IF", "0", "0"},
      {"keypad '-' acts the same", false, 0, "IF", "", "10", Qt::Key_Minus, Qt::KeypadModifier, "IF", "0", "0"},
      {"'*' puts ES, Echo 3 stays, Time 7 stays", false, 0, "IF", "3", "7", Qt::Key_Asterisk, Qt::KeypadModifier,
       "ES", "3", "7"},
      {"'/' puts NS", false, 0, "IF", "", "10", Qt::Key_Slash, Qt::KeypadModifier, "NS", "0", "0"},
      {"NoiseKey3 set to CW", false, 0, "CW", "", "10", Qt::Key_Minus, Qt::NoModifier, "CW", "0", "0"},
      {"'e' puts ES", false, 0, "IF", "2", "10", Qt::Key_E, Qt::NoModifier, "ES", "2", "0"},
      {"'d' puts DW", false, 0, "IF", "2", "10", Qt::Key_D, Qt::NoModifier, "DW", "2", "0"},
      {"missing minutes: 0 -> 10", true, 0, "IF", "", "0", Qt::Key_I, Qt::NoModifier, "IF", "0", "10"},
      {"missing minutes, 5min: 0 -> 5", true, 2, "IF", "", "0", Qt::Key_C, Qt::NoModifier, "CW", "0", "5"},
      {"observed minutes, 5min: 5 -> 0", false, 2, "IF", "", "5", Qt::Key_S, Qt::NoModifier, "NS", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cnf_.MissingTime = c.missingTime;
    cnf_.SpecialMode = uint8_t(c.specialMode);
    cnf_.NoiseKey3 = c.noiseKey3;
    Start();
    Edit("EchoEcho")->setText(c.echoBefore);
    Edit("EchoTime")->setText(c.timeBefore);
    Edit("EchoMemo")->setText("IF");  // replaced, not appended
    QTest::keyClick(Focused(), c.key, c.mods);
    EXPECT_EQ(Text("EchoMemo"), c.memo);
    EXPECT_EQ(Text("EchoEcho"), c.echo);
    EXPECT_EQ(Text("EchoTime"), c.time);
    EXPECT_FALSE(Record(Names[0]).HasData());  // nothing committed
    form_->hide();
    form_.reset();
  }
}

TEST_F(Form1KeysTest, NoiseKeysWorkFromMarkButTypeIntoTheMemo) {
  Start();
  Focus("Mark");
  Type("s");
  EXPECT_EQ(Text("EchoMemo"), "NS");
  Focus("EchoMemo");
  Edit("EchoMemo")->clear();
  Type("es -b");
  EXPECT_EQ(Text("EchoMemo"), "es -b");
  EXPECT_EQ(Shown(), Names[0]);
}

// --- Ctrl counting ---------------------------------------------------------

TEST_F(Form1KeysTest, CtrlCountsUpAndShiftCtrlDown) {
  Start();
  struct Case {
    const char* before;
    bool down;
    const char* after;
  } cases[] = {{"", false, "1"}, {"1", false, "2"}, {"1", true, "0"}, {"0", true, "0"}, {"", true, "0"},
               {"12", true, "11"}};
  for (const Case& c : cases) {
    Edit("EchoLong")->setText(c.before);
    Focus("EchoLong");
    if (c.down) QTest::keyPress(Focused(), Qt::Key_Shift);
    // The Ctrl key's own press comes without the Ctrl flag.
    QTest::keyPress(Focused(), Qt::Key_Control, c.down ? Qt::ShiftModifier : Qt::NoModifier);
    QTest::keyRelease(Focused(), Qt::Key_Control, c.down ? Qt::ShiftModifier | Qt::ControlModifier : Qt::ControlModifier);
    if (c.down) QTest::keyRelease(Focused(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(Text("EchoLong"), c.after) << c.before << (c.down ? " down" : " up");
    EXPECT_EQ(Edit("EchoLong")->selectedText(), c.after);
  }
  // The start line Shift drew went with Shift.
  EXPECT_FALSE(form_->Pointer().StartLineShown());
}

TEST_F(Form1KeysTest, CtrlWithAnotherKeyActsAndCounts) {
  TForm1& form = Start();
  form.Table().CommitRecord(Names[1], "4", "", "10", "", "", false);
  Type("2");
  // Ctrl+Down: steps on, then counts up the field on the new image.
  Click(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(Shown(), Names[1]);
  // Ctrl's own key-down counted 2 up to 3 before Down committed it.
  EXPECT_EQ(Record(Names[0]).EchoCount, "3");
  EXPECT_EQ(Text("EchoEcho"), "5");  // 4, counted up by Ctrl+Down
  // Ctrl with a letter types nothing and runs no command.
  QTest::keyClick(Focused(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(Shown(), Names[1]);
  EXPECT_EQ(Text("EchoEcho"), "7");
}

TEST_F(Form1KeysTest, CtrlChangesNothingOutsideTheCountFields) {
  Start();
  Edit("EchoEcho")->setText("3");
  for (const char* control : {"FileListBox1", "SpinEMax", "Mark"}) {
    Focus(control);
    const int maxBefore = Child<QSpinBox>("SpinEMax")->value();
    Click(Qt::Key_Control);
    EXPECT_EQ(Child<QSpinBox>("SpinEMax")->value(), maxBefore) << control;
    EXPECT_EQ(Text("EchoEcho"), "3") << control;
  }
  Focus("EchoMemo");
  Edit("EchoMemo")->setText("7");
  Click(Qt::Key_Control);
  EXPECT_EQ(Text("EchoMemo"), "7");
}

TEST_F(Form1KeysTest, CtrlOnATextThatIsNoIntegerReportsTheParsersError) {
  Start();
  Edit("EchoEcho")->setText("abc");
  Click(Qt::Key_Control);
  EXPECT_EQ(Errors(), std::vector<std::string>{"'0abc' は整数ではありません"});
  EXPECT_EQ(Text("EchoEcho"), "abc");
}

TEST_F(Form1KeysTest, HoldingCtrlCountsUpWithoutRepeatedKeyEvents) {
  Start();
  QTest::keyPress(Focused(), Qt::Key_Control);
  EXPECT_EQ(Text("EchoEcho"), "1");
  // X11 repeats no modifier key: the window repeats the held Ctrl itself,
  // after the repeat delay, at the keyboard's rate.
  QTest::qWait(900);
  QTest::keyRelease(Focused(), Qt::Key_Control, Qt::ControlModifier);
  const int counted = Text("EchoEcho").toInt();
  EXPECT_GT(counted, 2);
  QTest::qWait(200);
  EXPECT_EQ(Text("EchoEcho").toInt(), counted);  // stopped with the release
}

// A Ctrl whose count failed starts no repeat: its release may have gone to
// the error box, and the count would fail again and again.
TEST_F(Form1KeysTest, ACtrlThatFailedIsNotRepeated) {
  Start();
  Edit("EchoEcho")->setText("abc");
  QTest::keyPress(Focused(), Qt::Key_Control);
  QTest::qWait(700);
  EXPECT_EQ(Errors().size(), 1u);
  QTest::keyRelease(Focused(), Qt::Key_Control, Qt::ControlModifier);
}

// --- Return, arrows and field movement -------------------------------------

TEST_F(Form1KeysTest, ReturnInASpinFieldLeavesItAndReturnInTheMemoSteps) {
  TForm1& form = Start();
  Focus("SpinEMax");
  Child<QSpinBox>("SpinEMax")->setValue(1000);
  Click(Qt::Key_Return);
  EXPECT_EQ(Focused(), Child("EchoEcho"));
  EXPECT_EQ(Shown(), Names[0]);
  EXPECT_EQ(form.Settings().DispMax, 1000);

  Type("4");
  Focus("EchoMemo");
  Type("rain");
  Click(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(Shown(), Names[1]);
  EXPECT_EQ(Record(Names[0]).EchoCount, "4");
  EXPECT_EQ(Record(Names[0]).Memo, "rain");
  EXPECT_EQ(Focused(), Child("EchoEcho"));
}

// A range field takes every number typed and judges it only when it is left
// (by Return or by the pointer elsewhere): beyond its limits it is brought
// into them, a text that is no number gives the lowest allowed value. Each
// row leaves the other field first with its value, then types into one.
TEST_F(Form1KeysTest, RangeFieldsBringWhatWasTypedIntoTheirLimitsWhenLeft) {
  struct Case {
    const char* what;
    const char* other;        // the other field and what it is left with
    const char* otherTyped;
    const char* field;        // the field typed into
    const char* typed;
    bool byReturn;
    int kept;
  } cases[] = {
      {"a fourth digit beyond f1's limit", "SpinEMin", "900", "SpinEMax", "1200", true, 1100},
      {"f1 at f2's value", "SpinEMin", "1000", "SpinEMax", "1000", true, 1001},
      {"f2 at f1's value", "SpinEMax", "950", "SpinEMin", "1000", false, 949},
      {"f2 below its design limit", "SpinEMax", "1050", "SpinEMin", "5", true, 600},
      {"f1 with no number", "SpinEMin", "900", "SpinEMax", "-", true, 901},
      {"f2 with no number", "SpinEMax", "1050", "SpinEMin", " ", false, 600},
  };
  TForm1& form = Start();
  auto typeAndLeave = [&](const char* field, const char* text, bool byReturn) {
    Focus(field);
    Child<QSpinBox>(field)->findChild<QLineEdit*>()->selectAll();
    QTest::keyClick(Focused(), Qt::Key_Delete);
    Type(text);
    if (byReturn) {
      Click(Qt::Key_Return);
    } else {
      Focus("EchoEcho");  // as a click elsewhere
    }
    EXPECT_EQ(Focused(), Child("EchoEcho"));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    typeAndLeave("SpinEMin", "600", true);
    typeAndLeave("SpinEMax", "1100", true);
    typeAndLeave(c.other, c.otherTyped, true);
    typeAndLeave(c.field, c.typed, c.byReturn);
    auto* spin = Child<QSpinBox>(c.field);
    EXPECT_EQ(spin->value(), c.kept);
    EXPECT_EQ(spin->text(), QString::number(c.kept));
    const bool high = std::string_view(c.field) == "SpinEMax";
    EXPECT_EQ(high ? form.Settings().DispMax : form.Settings().DispMin, c.kept);
    EXPECT_EQ(high ? form.TopRow() : form.BottomRow(), (1100 - c.kept) / 2 + 130);
    // The other field's limit follows the value kept.
    if (high) {
      EXPECT_EQ(Child<QSpinBox>("SpinEMin")->maximum(), c.kept - 1);
    } else {
      EXPECT_EQ(Child<QSpinBox>("SpinEMax")->minimum(), c.kept + 1);
    }
    // Only the field with the focus looks active.
    EXPECT_FALSE(spin->findChild<QLineEdit*>()->hasSelectedText());
  }
}

TEST_F(Form1KeysTest, UpAndDownInTheFileListStepOncePerPress) {
  TForm1& form = Start();
  Focus("FileListBox1");
  Click(Qt::Key_Down);
  EXPECT_EQ(form.SelectedIndex(), 1);
  EXPECT_EQ(Shown(), Names[1]);
  Focus("FileListBox1");
  Click(Qt::Key_Up);
  Focus("FileListBox1");
  Click(Qt::Key_Up);  // at the first file: commit and stay
  EXPECT_EQ(form.SelectedIndex(), 0);
  EXPECT_EQ(Shown(), Names[0]);
}

TEST_F(Form1KeysTest, DownInTheHighSpinFieldStepsItsValueAndTheImage) {
  TForm1& form = Start();
  Focus("SpinEMax");
  Click(Qt::Key_Down);
  EXPECT_EQ(Child<QSpinBox>("SpinEMax")->value(), 1049);
  EXPECT_EQ(Shown(), Names[1]);
  EXPECT_EQ(form.Settings().DispMax, 1049);  // applied when the field was left
  EXPECT_EQ(form.TopRow(), FrequencyRow(1049));
}

TEST_F(Form1KeysTest, ShiftHoldsTheImageAgainstUpDownAndAlphanumeric) {
  Start();
  Click(Qt::Key_Down);
  EXPECT_EQ(Shown(), Names[1]);
  Click(Qt::Key_Down, Qt::ShiftModifier);
  Click(Qt::Key_Up, Qt::ShiftModifier);
  JapaneseKey(Qt::Key_Eisu_toggle, Qt::ShiftModifier);
  EXPECT_EQ(Shown(), Names[1]);
  JapaneseKey(Qt::Key_Eisu_toggle);  // the Alphanumeric key steps as Down
  EXPECT_EQ(Shown(), Names[2]);
  Click(Qt::Key_CapsLock);
  EXPECT_EQ(Shown(), Names[3]);
}

TEST_F(Form1KeysTest, FieldMovementFollowsTheTabOrderAndSkipsADisabledOtherField) {
  Start();  // UseOther off by default
  const char* expected[] = {"EchoLong", "EchoTime", "EchoMemo"};
  for (const char* name : expected) {
    Type(".");
    EXPECT_EQ(Focused(), Child(name));
  }
  Focus("EchoEcho");
  JapaneseKey(Qt::Key_Muhenkan);
  EXPECT_EQ(Focused(), Child("EchoLong"));
  JapaneseKey(Qt::Key_Hiragana_Katakana);
  EXPECT_EQ(Focused(), Child("EchoTime"));
  QTest::keyClick(Focused(), Qt::Key_Period, Qt::KeypadModifier);
  EXPECT_EQ(Focused(), Child("EchoMemo"));
  Click(Qt::Key_Tab);
  EXPECT_EQ(Focused(), Child("EchoEcho"));
  EXPECT_EQ(Text("EchoLong"), "");  // nothing typed on the way
}

TEST_F(Form1KeysTest, TacModeMovesFromEchoToTime) {
  cnf_.SpecialMode = 1;
  cnf_.UseOther = true;
  Start();
  const char* expected[] = {"EchoTime", "EchoLong", "EchoOthe", "EchoMemo"};
  for (const char* name : expected) {
    JapaneseKey(Qt::Key_Muhenkan);
    EXPECT_EQ(Focused(), Child(name));
  }
  Focus("Mark");
  Type(".");
  EXPECT_EQ(Focused(), Child("EchoEcho"));
}

TEST_F(Form1KeysTest, LeftAndRightNudgeThePointer) {
  Start();
  QCursor::setPos(400, 300);
  const QPoint before = QCursor::pos();
  Click(Qt::Key_Right);
  EXPECT_EQ(QCursor::pos(), before + QPoint(1, 0));
  Click(Qt::Key_Left);
  Click(Qt::Key_Left);
  EXPECT_EQ(QCursor::pos(), before - QPoint(1, 0));
}

// --- Bookmarks and searches ------------------------------------------------

TEST_F(Form1KeysTest, SpaceTogglesTheMarkWhichOnlyACommitStores) {
  Start();
  Type(" ");
  EXPECT_TRUE(Child<QCheckBox>("Mark")->isChecked());
  EXPECT_EQ(Text("EchoEcho"), "");
  Click(Qt::Key_Return);
  EXPECT_TRUE(Record(Names[0]).Marked);
  EXPECT_FALSE(Record(Names[0]).Edited);  // a mark alone is no data
  // Space on Mark itself toggles it once.
  Focus("Mark");
  Type(" ");
  EXPECT_TRUE(Child<QCheckBox>("Mark")->isChecked());
}

TEST_F(Form1KeysTest, AMarkIsLostByEndAndKeptByPageDown) {
  TForm1& form = Start();
  form.Table().SetMarked(Names[3]);
  Type("1 ");  // image 0: Echo 1, marked
  Click(Qt::Key_End);  // no commit: straight to the next marked image
  EXPECT_EQ(Shown(), Names[3]);
  EXPECT_FALSE(Record(Names[0]).Marked);
  EXPECT_FALSE(Record(Names[0]).HasData());
  EXPECT_TRUE(Child<QCheckBox>("Mark")->isChecked());

  Type("7");
  Click(Qt::Key_End);  // no marked image after the last: nothing, typed values kept
  EXPECT_EQ(Shown(), Names[3]);
  EXPECT_EQ(Text("EchoEcho"), "7");
  Type("u");
  Click(Qt::Key_Home);  // none before it either
  EXPECT_EQ(Shown(), Names[3]);

  Click(Qt::Key_PageUp);  // commit, then the nearest image without data before
  EXPECT_EQ(Shown(), Names[2]);
  Type("2 ");
  Click(Qt::Key_PageDown);  // commit (mark kept), then the first without data from here
  EXPECT_TRUE(Record(Names[2]).Marked);
  EXPECT_EQ(Record(Names[2]).EchoCount, "2");
  EXPECT_EQ(Shown(), Names[3]);  // from the current one on, never wrapping
  EXPECT_TRUE(dialogs_.Log().empty());
}

TEST_F(Form1KeysTest, PageDownStaysOnAnImageWithoutDataAndPageUpAtTheStartOnlyCommits) {
  Start();
  Click(Qt::Key_PageDown);
  EXPECT_EQ(Shown(), Names[0]);
  Type("5");
  Click(Qt::Key_PageUp);  // nothing before the first record
  EXPECT_EQ(Shown(), Names[0]);
  EXPECT_EQ(Record(Names[0]).EchoCount, "5");
  Click(Qt::Key_PageDown);
  EXPECT_EQ(Shown(), Names[1]);
  // From the file list the search jumps without the list paging as well.
  Edit("EchoEcho")->setText("9");
  Focus("FileListBox1");
  Click(Qt::Key_PageDown);
  EXPECT_EQ(Record(Names[1]).EchoCount, "9");
  EXPECT_EQ(Shown(), Names[2]);
  EXPECT_EQ(form_->SelectedIndex(), 2);
}

TEST_F(Form1KeysTest, AnInputErrorStoresNothingButThePageDownSearchGoesOn) {
  Start();
  Type("3");
  Edit("EchoLong")->setText("5");
  Type(" ");
  Click(Qt::Key_PageDown);
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].kind, "message");
  EXPECT_FALSE(Record(Names[0]).Marked);  // the mark went with the rejected commit
  EXPECT_EQ(Shown(), Names[0]);           // still without data
}

TEST_F(Form1KeysTest, ASearchThatFindsAnImageNoLongerListedReportsIt) {
  WriteFileBytes(StdPath("veltdata.csv"), "2611302350.png,2026/11/30 23:50,1,0,0,10,\r\n");
  WriteFileBytes(StdPath("marklist.txt"), "2611302350.png\r\n");
  dialogs_.Script(Answer::Yes);
  TForm1& form = Start();
  Click(Qt::Key_Home);
  EXPECT_EQ(Errors(), std::vector<std::string>{"不正なファイル名 - 2611302350.png"});
  EXPECT_EQ(form.SelectedIndex(), -1);
  EXPECT_EQ(Shown(), Names[0]);  // the shown image and record stay
  Click(Qt::Key_Return);
  EXPECT_EQ(form.SelectedIndex(), 0);
}

TEST_F(Form1KeysTest, ClickingMarkReturnsTheFocusToEchoWithItsTextSelected) {
  Start();
  Edit("EchoEcho")->setText("6");
  QTest::mouseClick(Child("Mark"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(Child<QCheckBox>("Mark")->isChecked());
  EXPECT_EQ(Focused(), Child("EchoEcho"));
  EXPECT_EQ(Edit("EchoEcho")->selectedText(), "6");
  Type("2");
  EXPECT_EQ(Text("EchoEcho"), "2");
}

// --- The pointer -------------------------------------------------------------

TEST_F(Form1KeysTest, DurationReadoutsWithTheLeftButton) {
  TForm1& form = Start();
  const QImage picture = form.Picture().copy();
  Arm();
  Button(QEvent::MouseButtonPress, "ImageM", Qt::LeftButton, {100, 50}, Qt::LeftButton);
  EXPECT_EQ(Readout(), "1s");
  EXPECT_EQ(ChangedColumns(form.Picture(), picture), std::vector<int>{100});
  Move("ImageM", {160, 50}, Qt::LeftButton);
  EXPECT_EQ(Readout(), "61s");
  Move("ImageM", {40, 50}, Qt::LeftButton);
  EXPECT_EQ(Readout(), "61s");
  Button(QEvent::MouseButtonRelease, "ImageM", Qt::LeftButton, {40, 50}, Qt::NoButton);
  EXPECT_EQ(form.Picture(), picture);  // the start line is gone
  EXPECT_EQ(Readout(), "0m39s (40,50)");
}

TEST_F(Form1KeysTest, DurationInFiveMinuteMode) {
  cnf_.SpecialMode = 2;
  Start();
  Arm();
  Button(QEvent::MouseButtonPress, "ImageM", Qt::LeftButton, {100, 50}, Qt::LeftButton);
  Move("ImageM", {160, 50}, Qt::LeftButton);
  EXPECT_EQ(Readout(), "30.5s");
}

TEST_F(Form1KeysTest, TimeReadoutFromColumnTwentyAndOnTheTimeMark) {
  TForm1& form = Start();
  ASSERT_EQ(form.TimeMarkX(), 61);
  Arm();
  Move("ImageM", {61, 30});
  EXPECT_EQ(Readout(), "1m0s (61,30)");
  Move("ImageM", {20, 30});
  EXPECT_EQ(Readout(), "0m19s (20,30)");
  Move("ImageM", {19, 30});
  EXPECT_EQ(Readout(), "0m19s (20,30)");  // left as it was
}

TEST_F(Form1KeysTest, ShiftPutsTheStartLineAtThePointersColumn) {
  TForm1& form = Start();
  const QImage picture = form.Picture().copy();
  Arm();
  Move("ImageM", {300, 200});
  QTest::keyPress(Focused(), Qt::Key_Shift);
  EXPECT_EQ(ChangedColumns(form.Picture(), picture), std::vector<int>{300});
  Move("ImageM", {311, 200}, Qt::NoButton, Qt::ShiftModifier);
  EXPECT_EQ(Readout(), "12s");
  QTest::keyRelease(Focused(), Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(form.Picture(), picture);
}

// "*" and "+" are typed with Shift on the main keyboard: the Shift key draws
// the start line, the character does its own action, and Shift's release
// takes the line away. "+" shows another picture, which the line leaves with:
// the release then draws nothing on the new one.
TEST_F(Form1KeysTest, ShiftedCharactersActAndTheStartLineGoesWithShift) {
  TForm1& form = Start();
  Type("n");
  ASSERT_EQ(Shown(), Names[1]);
  const QImage picture = form.Picture().copy();
  Arm();
  Move("ImageM", {300, 200});
  QTest::keyPress(Focused(), Qt::Key_Shift);
  ShiftedKey(Qt::Key_Asterisk, "*");
  EXPECT_EQ(Text("EchoMemo"), "ES");
  EXPECT_EQ(ChangedColumns(form.Picture(), picture), std::vector<int>{300});
  QTest::keyRelease(Focused(), Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(form.Picture(), picture);
  EXPECT_FALSE(form.Pointer().StartLineShown());

  Type("u");
  QTest::keyPress(Focused(), Qt::Key_Shift);
  EXPECT_TRUE(form.Pointer().StartLineShown());
  ShiftedKey(Qt::Key_Plus, "+");
  ASSERT_EQ(Shown(), Names[0]);
  const QImage previous = form.Picture().copy();
  QTest::keyRelease(Focused(), Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(form.Picture(), previous);
  EXPECT_FALSE(form.Pointer().StartLineShown());
}

TEST_F(Form1KeysTest, CursorLinesAndTicksOnTheStripsAndTheFirstMoveAfterAStep) {
  Start();
  const QImage top = Bitmap("ImageVT"), middle = Bitmap("ImageVD");
  Arm();
  Move("ImageVD", {300, 40});
  EXPECT_EQ(ChangedColumns(Bitmap("ImageVT"), top), std::vector<int>{300});
  EXPECT_EQ(ChangedColumns(Bitmap("ImageVD"), middle), (std::vector<int>{294, 300, 305}));

  // Right button on the main image: LineStep 20, the overlay's window lines
  // at 20 and 100, and the ticks widen on the next move over the strip.
  Button(QEvent::MouseButtonPress, "ImageM", Qt::RightButton, {300, 40}, Qt::RightButton);
  EXPECT_EQ(form_->Settings().LineStep, 20);
  EXPECT_NE(form_->ViewOverlay().pixel(20, 0) & 0xffffff, 0u);
  EXPECT_NE(form_->ViewOverlay().pixel(100, 0) & 0xffffff, 0u);
  Move("ImageVD", {300, 40});
  EXPECT_EQ(ChangedColumns(Bitmap("ImageVD"), middle), (std::vector<int>{289, 300, 310}));
  // A click on the magnifier switches back.
  QTest::mouseClick(Child("ImageView"), Qt::LeftButton);
  EXPECT_EQ(form_->Settings().LineStep, 10);

  // After a step the first move draws nothing.
  Type("n");
  const QImage fresh = Bitmap("ImageVD");
  Move("ImageVD", {200, 40});
  EXPECT_EQ(Bitmap("ImageVD"), fresh);
  EXPECT_EQ(Readout(), "");
  Move("ImageVD", {200, 40});
  EXPECT_EQ(ChangedColumns(Bitmap("ImageVD"), fresh), (std::vector<int>{194, 200, 205}));
}

// A directory without images: no picture, no strips, no record. The pointer,
// the buttons, Shift and the searches find nothing to work on and do nothing.
TEST_F(Form1KeysTest, PointerAndKeysOverAnEmptyDirectory) {
  for (const char* name : Names) ASSERT_TRUE(QFile::remove(dir_.filePath(name)));
  TForm1& form = Start();
  Arm();
  Move("ImageM", {300, 200});
  Button(QEvent::MouseButtonPress, "ImageM", Qt::LeftButton, {300, 200}, Qt::LeftButton);
  Move("ImageM", {320, 200}, Qt::LeftButton);
  Button(QEvent::MouseButtonRelease, "ImageM", Qt::LeftButton, {320, 200}, Qt::NoButton);
  Button(QEvent::MouseButtonPress, "ImageM", Qt::RightButton, {320, 200}, Qt::RightButton);
  Move("ImageVD", {100, 20});
  QTest::keyPress(Focused(), Qt::Key_Shift);
  QTest::keyRelease(Focused(), Qt::Key_Shift, Qt::ShiftModifier);
  for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_End, Qt::Key_Home, Qt::Key_Down, Qt::Key_Return})
    Click(key);
  Type(" kz");
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(form.Table().Size(), 0u);
  EXPECT_FALSE(form.Pointer().StartLineShown());
}

// --- A whole tally -----------------------------------------------------------

TEST_F(Form1KeysTest, ANightsTallyFromTheKeyboardEndsInTheSavedFiles) {
  TForm1& form = Start();
  // Image 0: three echoes.
  Type("3");
  Click(Qt::Key_Return);
  // Image 1: two echoes, one of them long, bookmarked.
  Type("2");
  Click(Qt::Key_Tab);
  Type("1 ");
  Click(Qt::Key_Return);
  // Image 2: more long echoes than echoes: the input error, nothing stored,
  // and the step goes on.
  Type("4");
  Click(Qt::Key_Tab);
  Type("5");
  Click(Qt::Key_Return);
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].kind, "message");
  EXPECT_EQ(dialogs_.Log()[0].text, PickText(msg::InputError, form.Settings().Language));
  EXPECT_EQ(Shown(), Names[3]);
  // Image 3: noise all through: "s" puts NS, Echo 0 and no observed time.
  Type("s");
  Click(Qt::Key_Return);  // the last image: stored, and it stays
  EXPECT_EQ(Shown(), Names[3]);
  Type("b");
  EXPECT_EQ(Shown(), Names[2]);
  Type("X");
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(ReadFileBytes(StdPath("veltdata.csv")),
            "2612010000.png,2026/12/01 00:00,3,0,0,10,\r\n"
            "2612010010.png,2026/12/01 00:10,2,1,0,10,\r\n"
            "2612010030.png,2026/12/01 00:30,0,0,0,0,NS\r\n");
  EXPECT_EQ(ReadFileBytes(StdPath("marklist.txt")), "2612010010.png\r\n");
  EXPECT_EQ(dialogs_.Log().size(), 1u);
}

}  // namespace
}  // namespace velt
