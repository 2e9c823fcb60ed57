// The settings dialog with real key events and scripted message boxes: what
// it shows, Apply, Save and Cancel, the range fields' moving limits, the
// special-mode chord, the image directory and the texts' length.
#include "settings/config_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/messages.h"
#include "core/text_file.h"

namespace velt {
namespace {

// Shift, Ctrl and Alt together: the one modifier set that switches the special mode, as
// OnlyTheFullChordCounts checks.
constexpr auto Chord = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

// The directory chooser, scripted.
struct ScriptedChooser final : DirectoryChooser {
  bool answer = false;
  std::string directory;
  int calls = 0;
  // Writes `directory` to out even when answering false, so the Cancel case shows that the form
  // ignores out on a false answer.
  bool Execute(std::string& out) override {
    ++calls;
    out = directory;
    return answer;
  }
};

bool SameSettings(const TCnfData& a, const TCnfData& b) {
  // Settings count as the same when their file images match and they name the same settings file.
  return MakeSettingsImage(a) == MakeSettingsImage(b) && a.SettingsPath == b.SettingsPath;
}

class ConfigFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    // The canonical path is used so that paths the form resolves compare equal to dir_.
    // DefaultSettings makes the settings file dir_/veltview.ini, and original_ keeps the defaults
    // for later comparison.
    dir_ = QDir(tmp_.path()).canonicalPath().toStdString();
    DefaultSettings(cnf_, dir_ + "/veltview");
    original_ = cnf_;
    // Saved because TheImageDirectory changes the current directory; TearDown restores it.
    previousDir_ = QDir::currentPath();
  }
  void TearDown() override {
    // Every answer scripted for a message box must have been used by the end of the test.
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
    QDir::setCurrent(previousDir_);
  }

  // The dialog shown over the record, active, with the keyboard in `focus`
  // (or where it starts).
  void Open(const char* focus = nullptr) {
    // Shows the form without Execute's modal loop, so Attach and FormCreate must come first for
    // the controls to show cnf_.
    form_.Attach(cnf_);
    form_.FormCreate();
    form_.show();
    form_.activateWindow();
    // Key sends to QApplication::focusWidget, which stays null until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
    if (focus) Find<QWidget>(focus)->setFocus();
    else Find<QWidget>("Button2")->setFocus();
  }
  // Runs Execute with `act` done inside its modal loop.
  bool ExecuteWith(std::function<void()> act) {
    // Execute blocks in its modal loop, so the actions are queued to run inside it. The window is
    // activated again so that key events find a focus widget.
    QTimer::singleShot(0, &form_, [this, act] {
      form_.activateWindow();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&form_));
      act();
    });
    return form_.Execute(cnf_);
  }
  template <typename W>
  W* Find(const char* name) {
    W* w = form_.findChild<W*>(name);
    EXPECT_TRUE(w) << name;
    return w;
  }
  // Keys go where the keyboard is, as the desktop sends them: with Ctrl held
  // a letter's text is its control character.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QString text;
    // Example: Ctrl+T gives QChar(Key_T - Key_A + 1) = QChar(20), and without Ctrl it gives "t".
    // Other keys carry no text.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
      text = (modifiers & Qt::ControlModifier) ? QString(QChar(key - Qt::Key_A + 1)) : QString(QChar(key)).toLower();
    else if (key == Qt::Key_Return)
      text = "\r";
    else if (key == Qt::Key_Escape)
      text = "\x1b";
    else if (key == Qt::Key_Tab)
      text = "\t";
    QTest::sendKeyEvent(QTest::Press, focus, Qt::Key(key), text, modifiers);
    QTest::sendKeyEvent(QTest::Release, focus, Qt::Key(key), text, modifiers);
  }
  void Type(const char* name, const QString& text) {
    auto* edit = Find<QLineEdit>(name);
    edit->setFocus();
    // The old text is removed with a key press rather than setText, so the field changes as it
    // does under the user's hands.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    bool ascii = true;
    for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
    // keyClicks sends one key per character, which suits only ASCII. Other text is committed whole
    // in one input method event.
    if (ascii) {
      QTest::keyClicks(edit, text);
    } else {
      // Japanese comes from the input method.
      QInputMethodEvent composed;
      composed.setCommitString(text);
      QApplication::sendEvent(edit, &composed);
    }
  }
  QString Label1() { return Find<QLabel>("Label1")->text(); }
  std::string SettingsFile() const { return dir_ + "/veltview.ini"; }

  QTemporaryDir tmp_;
  QString previousDir_;
  std::string dir_;
  TCnfData cnf_;
  TCnfData original_;
  ScriptedDialogs dialogs_;
  ScriptedChooser chooser_;
  TConfigForm form_{dialogs_, chooser_};
};

TEST_F(ConfigFormTest, ShowsTheRecord) {
  cnf_.UseOther = true;
  cnf_.MissingTime = true;
  cnf_.LoadMarks = false;
  cnf_.AutoRecompress = true;
  cnf_.LineStep = 20;
  cnf_.DispMax = 1000;
  cnf_.DispMin = 700;
  cnf_.NoiseKey1 = "ノイズ";
  cnf_.SpecialMode = 3;
  Open();
  EXPECT_EQ(Find<QLineEdit>("DirName")->text().toStdString(), dir_);
  EXPECT_TRUE(Find<QCheckBox>("CBOtherData")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("CBTime")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("CBMark")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>("CBPng")->isChecked());
  EXPECT_TRUE(Find<QRadioButton>("VWSize20")->isChecked());
  EXPECT_EQ(Find<QSpinBox>("SpinEMax")->value(), 1000);
  EXPECT_EQ(Find<QSpinBox>("SpinEMin")->value(), 700);
  EXPECT_EQ(Find<QLineEdit>("NK1")->text(), "ノイズ");
  // NK3 was left at its default in the record.
  EXPECT_EQ(Find<QLineEdit>("NK3")->text(), "IF");
  // SpecialMode 3 is shown as "3lines".
  EXPECT_EQ(Label1(), "3lines");
  EXPECT_EQ(form_.windowTitle(), "VeltView 環境設定");
  EXPECT_EQ(form_.size(), QSize(435, 343));
}

TEST_F(ConfigFormTest, TabGoesSaveCancelApplyThenTheGroupsInOrder) {
  Open();
  // The cycle starts from Button2, where Open puts the keyboard, and after NK3 it comes back to
  // Button2.
  const char* order[] = {"Button3", "Button4", "DirName", "Button1", "CBOtherData", "CBTime", "VWSize10",
                         "SpinEMax", "SpinEMin", "CBMark",  "CBPng",   "NK1",         "NK2",    "NK3", "Button2"};
  for (const char* next : order) {
    Key(Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    // A spin field's keyboard goes to its edit line.
    if (focus && focus->parentWidget() && qobject_cast<QSpinBox*>(focus->parentWidget())) focus = focus->parentWidget();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->objectName().toStdString(), next);
  }
}

TEST_F(ConfigFormTest, CancelLeavesTheRecordExceptForTheChord) {
  const bool ok = ExecuteWith([this] {
    Type("NK1", "XX");
    Find<QCheckBox>("CBOtherData")->click();
    Find<QRadioButton>("VWSize20")->click();
    Type("DirName", QString::fromStdString(dir_ + "/.."));
    // The chord acts inside the modal loop too. Chord+T sets mode 1, shown as "tac".
    Key(Qt::Key_T, Chord);
    EXPECT_EQ(Label1(), "tac");
    Key(Qt::Key_Escape);
  });
  EXPECT_FALSE(ok);
  TCnfData expected = original_;
  // Cancel throws away every edit except the chord, which wrote SpecialMode into the record when
  // it was pressed.
  expected.SpecialMode = 1;
  EXPECT_TRUE(SameSettings(cnf_, expected));
  // Escape neither writes a settings file nor opens a box.
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
  EXPECT_TRUE(dialogs_.Log().empty());
}

TEST_F(ConfigFormTest, TheChordSwitchesEachModeAndTwiceSwitchesItOff) {
  Open("NK2");
  struct Step {
    int key;
    std::uint8_t mode;
    const char* label;
  } steps[] = {
      {Qt::Key_M, 2, "5min"}, {Qt::Key_M, 0, ""},    {Qt::Key_L, 3, "3lines"},
      {Qt::Key_T, 1, "tac"},  {Qt::Key_M, 2, "5min"}, {Qt::Key_M, 0, ""},
  };
  // Each mode depends on the step before. The chord with the active mode's key turns the mode off
  // (0), and with another mode's key it switches straight to that mode, as L (3) then T (1) shows.
  for (const Step& s : steps) {
    Key(s.key, Chord);
    // The record is read right after the key, with no Apply: the chord writes through at once.
    EXPECT_EQ(cnf_.SpecialMode, s.mode) << char(s.key);
    EXPECT_EQ(Label1().toStdString(), s.label);
  }
  EXPECT_EQ(Find<QLineEdit>("NK2")->text(), "ES") << "the chord types nothing";
}

TEST_F(ConfigFormTest, OnlyTheFullChordCounts) {
  Open("DirName");
  // A missing modifier, or an extra Meta or Keypad modifier, must leave the mode at 0.
  const Qt::KeyboardModifiers others[] = {
      Qt::ShiftModifier | Qt::ControlModifier,
      Qt::ControlModifier | Qt::AltModifier,
      Qt::ShiftModifier | Qt::AltModifier,
      Chord | Qt::MetaModifier,
      Chord | Qt::KeypadModifier,
  };
  for (Qt::KeyboardModifiers m : others) {
    Key(Qt::Key_M, m);
    EXPECT_EQ(cnf_.SpecialMode, 0) << m.toInt();
  }
  // Under the chord, any key other than M, L or T does nothing, whether letter, digit or function
  // key.
  for (int key : {Qt::Key_A, Qt::Key_5, Qt::Key_3, Qt::Key_F1}) {
    Key(key, Chord);
    EXPECT_EQ(cnf_.SpecialMode, 0) << key;
  }
  // A held chord repeats its key: the mode switches once.
  const QString ctrlL(QChar(12));
  QTest::sendKeyEvent(QTest::Press, QApplication::focusWidget(), Qt::Key_L, ctrlL, Chord);
  // The last argument marks an autorepeat. If it were counted, a second L would switch mode 3 off
  // again.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_L, Chord, ctrlL, true);
  QApplication::sendEvent(QApplication::focusWidget(), &repeat);
  QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget(), Qt::Key_L, ctrlL, Chord);
  EXPECT_EQ(cnf_.SpecialMode, 3);
  // Keys are never kept from the control that has the keyboard.
  Type("DirName", "abc");
  EXPECT_EQ(Find<QLineEdit>("DirName")->text(), "abc");
}

TEST_F(ConfigFormTest, ApplyCopiesEveryControlAndWritesNothing) {
  const std::string images = dir_ + "/images";
  std::filesystem::create_directory(images);
  // Button4 is Apply. Each click flips a default: the expectations below show UseOther,
  // MissingTime and AutoRecompress starting false and LoadMarks starting true.
  EXPECT_TRUE(ExecuteWith([&] {
    Type("DirName", QString::fromStdString(images));
    Find<QCheckBox>("CBOtherData")->click();
    Find<QCheckBox>("CBTime")->click();
    Find<QCheckBox>("CBMark")->click();
    Find<QCheckBox>("CBPng")->click();
    Find<QRadioButton>("VWSize20")->click();
    Type("NK1", "A1");
    Type("NK2", "B2");
    Type("NK3", "C3");
    Find<QPushButton>("Button4")->click();
  }));
  EXPECT_EQ(cnf_.DataDir, images);
  EXPECT_TRUE(cnf_.UseOther);
  EXPECT_TRUE(cnf_.MissingTime);
  EXPECT_FALSE(cnf_.LoadMarks);
  EXPECT_TRUE(cnf_.AutoRecompress);
  EXPECT_EQ(cnf_.LineStep, 20);
  EXPECT_EQ(cnf_.NoiseKey1, "A1");
  EXPECT_EQ(cnf_.NoiseKey2, "B2");
  EXPECT_EQ(cnf_.NoiseKey3, "C3");
  // Apply changes only the record.
  EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST_F(ConfigFormTest, SaveWritesTheFileEvenWhenNothingChanged) {
  // Return reaches Save as the default button, and Execute reports true.
  EXPECT_TRUE(ExecuteWith([this] { Key(Qt::Key_Return); }));  // Save is the default button
  // Asking for one byte more than SettingsFileSize lets a file that is too long show up as a
  // mismatch.
  const std::string bytes = ReadFileBytes(SettingsFile(), SettingsFileSize + 1);
  const SettingsImage image = MakeSettingsImage(original_);
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(image.data()), image.size()));
  EXPECT_TRUE(SameSettings(cnf_, original_));
}

TEST_F(ConfigFormTest, ASaveThatFailsIsReportedAndTheValuesStayApplied) {
  // The directory does not exist, so writing the file fails.
  cnf_.SettingsPath = dir_ + "/missing/veltview.ini";
  EXPECT_TRUE(ExecuteWith([this] {
    Find<QCheckBox>("CBPng")->click();
    Find<QPushButton>("Button2")->click();
  }));
  // The checkbox change was kept even though the write failed.
  EXPECT_TRUE(cnf_.AutoRecompress);
  // The failure shows as exactly one error box, and Execute still returns true.
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].kind, "error");
}

TEST_F(ConfigFormTest, AnUpperLimitTypedBelowTheLowerOneBecomesTheLowerPlusOne) {
  Open();
  auto* max = Find<QSpinBox>("SpinEMax");
  auto* min = Find<QSpinBox>("SpinEMin");
  max->setFocus();
  max->selectAll();
  QTest::keyClicks(QApplication::focusWidget(), "850");
  Key(Qt::Key_Tab);  // leaves SpinEMax for SpinEMin
  // 850 is below the lower field's 900, so the upper becomes 900 + 1 = 901, and the lower field's
  // top drops to 901 - 1 = 900.
  EXPECT_EQ(max->value(), 901);
  EXPECT_EQ(min->maximum(), 900);
  EXPECT_EQ(min->value(), 900);
  // A lower limit typed above the upper one, left by a click on Apply.
  min->selectAll();
  QTest::keyClicks(QApplication::focusWidget(), "1080");
  // Clicking Apply first leaves the lower field. Because 1080 is above 901, the lower becomes 901
  // - 1 = 900 before Apply copies it.
  QTest::mouseClick(Find<QPushButton>("Button4"), Qt::LeftButton);
  EXPECT_EQ(cnf_.DispMax, 901);
  EXPECT_EQ(cnf_.DispMin, 900);
}

TEST_F(ConfigFormTest, ReturnInARangeFieldLeavesItBeforeSaving) {
  cnf_.DispMin = 950;
  EXPECT_TRUE(ExecuteWith([this] {
    auto* max = Find<QSpinBox>("SpinEMax");
    max->setFocus();
    max->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "2000");
    // Return first leaves the field, clamping 2000 to the design top of 1100, then presses Save.
    // The lower value of 950 is below that, so it stays.
    Key(Qt::Key_Return);
  }));
  EXPECT_EQ(cnf_.DispMax, 1100);
  EXPECT_EQ(cnf_.DispMin, 950);
}

TEST(ConfigFormRules, LeavingARangeField) {
  const RangeFields start{};  // 1050 (0..1100) and 900 (600..1100)
  struct Case {
    const char* what;
    RangeSide side;
    const char* typed;
    int maxValue, maxLow, minValue, minHigh;
  } cases[] = {
      {"upper typed below the lower", RangeSide::Max, "850", 901, 901, 900, 900},
      {"upper above its design limit", RangeSide::Max, "5000", 1100, 901, 900, 1099},
      {"upper not a number: its lowest", RangeSide::Max, "abc", 901, 901, 900, 900},
      {"upper empty: its lowest", RangeSide::Max, "", 901, 901, 900, 900},
      {"upper beyond int", RangeSide::Max, "99999999999", 901, 901, 900, 900},
      {"upper in range", RangeSide::Max, " 1000 ", 1000, 901, 900, 999},
      {"lower typed above the upper", RangeSide::Min, "1080", 1050, 1050, 1049, 1049},
      {"lower below its design limit", RangeSide::Min, "10", 1050, 601, 600, 1049},
      {"lower not a number: its lowest", RangeSide::Min, "-", 1050, 601, 600, 1049},
      {"lower with a sign", RangeSide::Min, "+700", 1050, 701, 700, 1049},
  };
  // After either side is left, max.low is min.value + 1 and min.high is max.value - 1, while
  // max.high stays 1100 and min.low stays 600. Example: " 1000 " is trimmed to 1000, so min.high
  // is 999. Text that is not a number, empty text or a value beyond int gives the field its lowest
  // allowed value, and a leading + is accepted.
  for (const Case& c : cases) {
    const RangeFields f = LeaveRangeField(start, c.side, c.typed);
    EXPECT_EQ(f.max.value, c.maxValue) << c.what;
    EXPECT_EQ(f.max.low, c.maxLow) << c.what;
    EXPECT_EQ(f.max.high, 1100) << c.what;
    EXPECT_EQ(f.min.value, c.minValue) << c.what;
    EXPECT_EQ(f.min.low, 600) << c.what;
    EXPECT_EQ(f.min.high, c.minHigh) << c.what;
  }
  // Values of a settings file are not range-checked: a lower limit at the top
  // never pushes the upper field's limits beyond its own.
  RangeFields top{{1100, 0, 1100}, {1100, 600, 1100}};
  const RangeFields f = LeaveRangeField(top, RangeSide::Max, "1100");
  EXPECT_EQ(f.max.low, 1100);
  EXPECT_EQ(f.max.value, 1100);
  EXPECT_EQ(f.min.high, 1099);
}

TEST_F(ConfigFormTest, TheImageDirectory) {
  std::filesystem::create_directories(dir_ + "/images/night");
  // A name that fits a directory only beyond 255 bytes.
  std::string deep = dir_;
  while (deep.size() <= 260) deep += "/" + std::string(60, 'd');
  std::filesystem::create_directories(deep);
  // Relative names such as "night" resolve against dir_/images.
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir_ + "/images")));
  struct Case {
    const char* what;
    std::string typed;
    std::string dataDir;  // after Apply
    const TextPair* notice;
  } cases[] = {
      {"an existing directory is taken", dir_ + "/images", dir_ + "/images", nullptr},
      {"a relative name is kept by its absolute path", "night", dir_ + "/images/night", nullptr},
      {"no such directory: DataDir stays, with a notice", dir_ + "/gone", dir_, &msg::DirectoryNotFound},
      {"a file is no directory", dir_ + "/veltview", dir_, &msg::DirectoryNotFound},
      {"an empty name", "", dir_, &msg::DirectoryNotFound},
      {"too long for the settings file", deep, dir_, &msg::DirectoryNameTooLong},
      {"unchanged", dir_, dir_, nullptr},
  };
  // Gives the "a file is no directory" case a plain file. It does not clash with the settings file
  // veltview.ini.
  WriteFileBytes(dir_ + "/veltview", "x");
  for (const Case& c : cases) {
    // Each case starts from the defaults with an empty box log.
    cnf_ = original_;
    dialogs_.Clear();
    EXPECT_TRUE(ExecuteWith([&] {
      Type("DirName", QString::fromStdString(c.typed));
      Find<QCheckBox>("CBPng")->click();
      Find<QPushButton>("Button4")->click();
    })) << c.what;
    EXPECT_EQ(cnf_.DataDir, c.dataDir) << c.what;
    // A refused directory leaves DataDir as it was but does not stop the rest of Apply.
    EXPECT_TRUE(cnf_.AutoRecompress) << c.what << ": the other settings are taken";
    if (c.notice) {
      ASSERT_EQ(dialogs_.Log().size(), 1u) << c.what;
      EXPECT_EQ(dialogs_.Log()[0].kind, "inform");
      // With the default language the notice uses the Japanese text, with the typed name put into
      // it.
      EXPECT_EQ(dialogs_.Log()[0].text, Substitute(c.notice->ja, c.typed)) << c.what;
    } else {
      EXPECT_TRUE(dialogs_.Log().empty()) << c.what;
    }
  }
  // The notice follows the language.
  cnf_ = original_;
  // Language 1 selects the English text.
  cnf_.Language = 1;
  dialogs_.Clear();
  ExecuteWith([&] {
    Type("DirName", "/nowhere");
    Find<QPushButton>("Button4")->click();
  });
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].text, Substitute(msg::DirectoryNotFound.en, "/nowhere"));
}

TEST(ConfigFormRules, ADirectoryNamedInCp932IsUnchangedAsItIsShown) {
  // The field shows the name readably; left as shown, the directory keeps its bytes.
  const std::string dataDir = "/nowhere/\x8a\xcf\x91\xaa";
  // The field's readable form maps back to the stored name, so the verdict is Unchanged and
  // DataDir keeps its original bytes.
  const DirectoryChoice choice = ChooseDataDir("/nowhere/観測", dataDir);
  EXPECT_EQ(choice.verdict, DirectoryVerdict::Unchanged);
  EXPECT_EQ(choice.dataDir, dataDir);
}

TEST_F(ConfigFormTest, ChangeAsksTheChooserAndOnlyFillsTheField) {
  chooser_.directory = "/chosen/dir";
  chooser_.answer = false;
  EXPECT_FALSE(ExecuteWith([this] {
    Find<QPushButton>("Button1")->click();
    // With a false answer the field keeps its text.
    EXPECT_EQ(Find<QLineEdit>("DirName")->text().toStdString(), dir_) << "Cancel in the chooser";
    chooser_.answer = true;
    Find<QPushButton>("Button1")->click();
    EXPECT_EQ(Find<QLineEdit>("DirName")->text(), "/chosen/dir");
    EXPECT_EQ(cnf_.DataDir, dir_) << "nothing changes before Apply";
    // Button3 cancels, so Execute returns false and the filled-in field is never applied.
    Find<QPushButton>("Button3")->click();
  }));
  EXPECT_EQ(chooser_.calls, 2);
  EXPECT_TRUE(SameSettings(cnf_, original_));
}

TEST_F(ConfigFormTest, TextsAreCutTo255BytesOnAWholeCharacter) {
  EXPECT_TRUE(ExecuteWith([this] {
    Type("NK1", QString(200, QChar(0x3042)));    // あ: two bytes each
    Type("NK2", QString(300, QLatin1Char('x')));
    Type("NK3", QString("x") + QString(200, QChar(0x3042)));
    Find<QPushButton>("Button4")->click();
  }));
  // 127 × 2 = 254 bytes. A 128th character would reach 256 bytes, past 255, so the cut falls
  // between characters.
  EXPECT_EQ(QString::fromStdString(cnf_.NoiseKey1), QString(127, QChar(0x3042)));
  EXPECT_EQ(cnf_.NoiseKey2, std::string(255, 'x'));
  // 1 + 127 × 2 = 255 bytes, exactly the limit.
  EXPECT_EQ(QString::fromStdString(cnf_.NoiseKey3), QString("x") + QString(127, QChar(0x3042)));
  // Text within the limit comes back unchanged.
  EXPECT_EQ(CutSettingsText("NS"), "NS");
}

}  // namespace
}  // namespace velt
