// The main window on a directory of small spectrogram images, with scripted
// message boxes: start-up, stepping, commits, a damaged file, closing.
#include "ui/form1.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/build_config.h"
#include "core/errors.h"
#include "core/text_file.h"
#include "png/zuzizi.h"
#include "settings/settings.h"
#include "ui/image_box.h"

namespace velt {
namespace {

constexpr const char* Names[] = {"2612010000.png", "2612010010.png", "2612010023.png"};

// A 720 x 720 palette picture of one background colour (which tells the
// images apart), with the time mark at `tick`.
void WriteSpectrogram(const QString& path, QRgb background, int tick) {
  QImage image(720, 720, QImage::Format_Indexed8);
  image.setColorTable({background, qRgb(0, 0, 0), qRgb(255, 255, 0)});
  image.fill(0);
  image.setPixel(tick, 91, 1);
  for (int y = 92; y <= 94; ++y) image.setPixel(tick, y, 2);
  ASSERT_TRUE(image.save(path, "PNG"));
}

QRgb Background(int i) { return qRgb(40 + 60 * i, 20, 90); }

class Form1Test : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    previousDir_ = QDir::currentPath();
    for (int i = 0; i < 3; ++i) WriteSpectrogram(Path(Names[i]), Background(i), 61 + i);
  }
  void TearDown() override {
    if (form_) {
      form_->hide();
      form_.reset();
    }
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u) << "a scripted question was never asked";
    QDir::setCurrent(previousDir_);
  }

  QString Path(const QString& name) const { return dir_.filePath(name); }
  std::string StdPath(const QString& name) const { return Path(name).toStdString(); }
  // The program lives in the image directory, so its default DataDir is it.
  std::string ProgramPath() const { return StdPath("veltview"); }

  void WriteSettings(const TCnfData& cnf) {
    const SettingsImage image = MakeSettingsImage(cnf);
    WriteFileBytes(StdPath("veltview.ini"), std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
  }
  TCnfData DefaultCnf() {
    TCnfData cnf;
    DefaultSettings(cnf, ProgramPath());
    return cnf;
  }

  TForm1& Start() {
    form_ = std::make_unique<TForm1>(dialogs_, ProgramPath());
    return *form_;
  }

  template <typename T>
  T* Child(const char* name) {
    T* child = form_->findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QString Text(const char* field) { return Child<QLineEdit>(field)->text(); }
  void Type(const char* field, const QString& text) { Child<QLineEdit>(field)->setText(text); }
  void PressReturn(const char* control) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Child<QWidget>(control), &press);
  }
  QRgb ShownBackground() { return form_->Picture().pixel(300, 300); }
  std::string LogText() {
    std::string all;
    for (const auto& e : dialogs_.Log()) all += e.kind + ": " + e.text + "\n";
    return all;
  }
  std::vector<std::string> LoggedKinds() {
    std::vector<std::string> kinds;
    for (const auto& e : dialogs_.Log()) kinds.push_back(e.kind);
    return kinds;
  }

  QTemporaryDir dir_;
  QString previousDir_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<TForm1> form_;
};

TEST_F(Form1Test, StartsOnTheFirstImageWithoutADataFile) {
  TForm1& form = Start();
  EXPECT_TRUE(dialogs_.Log().empty());
  EXPECT_EQ(QDir::currentPath(), QDir(dir_.path()).canonicalPath());
  EXPECT_EQ(form.FileNames().ToVector(), std::vector<std::string>(std::begin(Names), std::end(Names)));
  EXPECT_EQ(form.SelectedIndex(), 0);
  EXPECT_EQ(Text("echoF"), Names[0]);
  EXPECT_EQ(Text("echoT"), "2026/12/01 00:00");
  EXPECT_EQ(Text("EchoTime"), "10");
  EXPECT_EQ(Text("EchoEcho"), "");
  EXPECT_EQ(ShownBackground(), Background(0));
  EXPECT_EQ(form.TimeMarkX(), 61);
  EXPECT_EQ(form.Table().Size(), 3u);
  // A debug build names the language.
  EXPECT_EQ(form.windowTitle(), DebugBuild ? "VeltView Ver.2.20 for Japanese" : "VeltView Ver.2.20");
  EXPECT_EQ(Child<QLabel>("Label0")->text(), "");
  EXPECT_EQ(form.focusWidget(), Child<QWidget>("EchoEcho"));
}

TEST_F(Form1Test, TheListHoldsThePngFilesSortedIgnoringCase) {
  for (const char* name : {"b.png", "A.PNG", ".hidden.png", "notes.txt"}) WriteFileBytes(StdPath(name), "x");
  QDir(dir_.path()).mkdir("folder.png");
  TForm1& form = Start();
  EXPECT_EQ(form.FileNames().ToVector(), (std::vector<std::string>{Names[0], Names[1], Names[2], "A.PNG", "b.png"}));
  EXPECT_EQ(Child<QListView>("FileListBox1")->model()->rowCount(), 5);
}

TEST_F(Form1Test, StartOffersTheDataFileAndReadsItOnYes) {
  WriteFileBytes(StdPath("veltdata.csv"),
                 "gone.png,2026/11/30 23:50,1,0,0,10,\r\n2612010000.png,2026/12/01 00:00,3,1,0,8,NS\r\n");
  dialogs_.Script(Answer::Yes);
  TForm1& form = Start();
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].kind, "yesno");
  EXPECT_EQ(dialogs_.Log()[0].text, "エコーデータファイルが存在します。\rデータを読み込みますか");
  const auto& records = form.Table().Records();
  ASSERT_EQ(records.size(), 4u);  // the file's records first, then the other images
  EXPECT_EQ(records[0].FileName, "gone.png");
  EXPECT_EQ(records[1].FileName, Names[0]);
  EXPECT_EQ(records[2].FileName, Names[1]);
  EXPECT_EQ(Text("EchoEcho"), "3");
  EXPECT_EQ(Text("EchoLong"), "1");
  EXPECT_EQ(Text("EchoTime"), "8");
  EXPECT_EQ(Text("EchoMemo"), "NS");
}

TEST_F(Form1Test, StartWithNoToTheDataFileLeavesEveryImageUnfilled) {
  WriteFileBytes(StdPath("veltdata.csv"), "2612010000.png,2026/12/01 00:00,3,1,0,8,NS\r\n");
  TCnfData cnf = DefaultCnf();
  cnf.Language = 1;
  WriteSettings(cnf);
  dialogs_.Script(Answer::No);
  TForm1& form = Start();
  EXPECT_EQ(dialogs_.Log().at(0).text, "veltdata.csv file exist\rWant to read echo data ?");
  EXPECT_EQ(form.Table().Size(), 3u);
  EXPECT_EQ(Text("EchoEcho"), "");
  EXPECT_EQ(Text("EchoTime"), "10");
}

TEST_F(Form1Test, AnImageDirectoryNamedInCp932IsFoundFromTheSettings) {
  // A night copied from a Windows machine keeps its directory's cp932 bytes;
  // the settings file keeps them too and reads them back as UTF-8.
  const std::string night = dir_.path().toStdString() + "/\x8a\xcf\x91\xaa";  // 観測 in cp932
  ASSERT_TRUE(std::filesystem::create_directory(night));
  WriteSpectrogram(Path("night.png"), Background(0), 61);  // Qt cannot name a file in cp932
  std::filesystem::rename(StdPath("night.png"), night + "/" + Names[0]);
  TCnfData cnf = DefaultCnf();
  cnf.DataDir = night;
  WriteSettings(cnf);
  TForm1& form = Start();
  EXPECT_TRUE(dialogs_.Log().empty()) << LogText();
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(night));
  EXPECT_EQ(form.FileNames().ToVector(), std::vector<std::string>{Names[0]});
  form_.reset();
  QDir::setCurrent(previousDir_);
  std::filesystem::remove_all(night);  // nor remove it
}

TEST_F(Form1Test, MarksAreRestoredOnlyWithLoadMarks) {
  WriteFileBytes(StdPath("marklist.txt"), std::string(Names[1]) + "\r\n");
  {
    TForm1& form = Start();
    EXPECT_TRUE(form.Table().Find(Names[1])->Marked);
    form.NextImage();
    EXPECT_TRUE(Child<QCheckBox>("Mark")->isChecked());
    form_.reset();
  }
  TCnfData cnf = DefaultCnf();
  cnf.LoadMarks = false;
  WriteSettings(cnf);
  TForm1& form = Start();
  EXPECT_FALSE(form.Table().HasMarks());
}

TEST_F(Form1Test, StepsCommitAndStopAtBothEnds) {
  TForm1& form = Start();
  Type("EchoEcho", "007");
  Type("EchoTime", "10");
  PressReturn("EchoEcho");  // Return steps through NextImage
  EXPECT_EQ(form.SelectedIndex(), 1);
  EXPECT_EQ(form.Table().Find(Names[0])->EchoCount, "7");
  EXPECT_TRUE(form.Table().IsModified());
  EXPECT_EQ(Text("echoF"), Names[1]);
  EXPECT_EQ(Text("EchoTime"), "10");
  form.NextImage();
  EXPECT_EQ(Text("EchoTime"), "7");  // this file starts three minutes into its slot
  Type("EchoEcho", "2");
  form.NextImage();  // at the last image: commit and stay
  EXPECT_EQ(form.SelectedIndex(), 2);
  EXPECT_EQ(form.Table().Find(Names[2])->EchoCount, "2");
  EXPECT_EQ(ShownBackground(), Background(2));

  form.PrevImage();
  form.PrevImage();
  EXPECT_EQ(form.SelectedIndex(), 0);
  Type("EchoLong", "1");
  form.PrevImage();  // at the first image: commit and stay
  EXPECT_EQ(form.SelectedIndex(), 0);
  EXPECT_EQ(form.Table().Find(Names[0])->LongEchoCount, "1");
  EXPECT_TRUE(dialogs_.Log().empty());
}

TEST_F(Form1Test, AnInputErrorDiscardsTheValuesButStillSteps) {
  TForm1& form = Start();
  Type("EchoEcho", "3");
  Type("EchoLong", "5");
  form.NextImage();
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].kind, "message");
  EXPECT_EQ(dialogs_.Log()[0].text, "入力ミスがありますので、データを破棄します。");
  EXPECT_EQ(form.SelectedIndex(), 1);
  EXPECT_EQ(form.Table().Find(Names[0])->EchoCount, "");
  EXPECT_FALSE(form.Table().IsModified());
}

TEST_F(Form1Test, ATextThatIsNotANumberStopsTheStep) {
  TForm1& form = Start();
  Type("EchoEcho", "1a");
  PressReturn("EchoEcho");
  ASSERT_EQ(dialogs_.Log().size(), 1u) << LogText();
  EXPECT_EQ(dialogs_.Log()[0].kind, "error");
  EXPECT_EQ(dialogs_.Log()[0].text, "'1a' は整数ではありません");
  EXPECT_EQ(form.SelectedIndex(), 0);
  EXPECT_EQ(Text("EchoEcho"), "1a");
  EXPECT_FALSE(form.Table().IsModified());
}

TEST_F(Form1Test, MissingMinutesAndFiveMinuteModeThroughTheWindow) {
  TCnfData cnf = DefaultCnf();
  cnf.MissingTime = true;
  WriteSettings(cnf);
  TForm1& form = Start();
  EXPECT_EQ(Child<QLabel>("LabelTime")->text(), "NG Time");
  EXPECT_EQ(Text("EchoTime"), "0");  // 10 observed = 0 missing
  Type("EchoEcho", "1");
  Type("EchoTime", "3");
  form.NextImage();
  EXPECT_EQ(form.Table().Find(Names[0])->ObsMinutes, "7");
  form.PrevImage();
  EXPECT_EQ(Text("EchoTime"), "3");
  form_.reset();

  cnf.MissingTime = false;
  cnf.SpecialMode = 2;
  WriteSettings(cnf);
  Start();
  EXPECT_EQ(Text("EchoTime"), "5");  // a record holding 10 shows 5
}

// A data file edited by hand can hold a Time that is not a number. Showing
// that record reports it, but every field shows this record, so the next step
// cannot store the previous image's values into it; closing still works.
TEST_F(Form1Test, AStoredTimeThatIsNotANumberIsShownAsItStands) {
  WriteFileBytes(StdPath("veltdata.csv"), "2612010000.png,2026/12/01 00:00,3,1,0,8,NS\r\n"
                                          "2612010010.png,2026/12/01 00:10,,,,7.5,\r\n");
  TCnfData cnf = DefaultCnf();
  cnf.MissingTime = true;
  WriteSettings(cnf);
  dialogs_.Script(Answer::Yes);
  TForm1& form = Start();
  EXPECT_EQ(Text("EchoEcho"), "3");
  dialogs_.Clear();
  PressReturn("EchoEcho");  // nothing typed: the first record is stored unchanged
  ASSERT_EQ(LoggedKinds(), std::vector<std::string>{"error"}) << LogText();
  EXPECT_EQ(dialogs_.Log()[0].text, "'7.5' は整数ではありません");
  EXPECT_EQ(Text("echoF"), Names[1]);
  EXPECT_EQ(Text("EchoEcho"), "");
  EXPECT_EQ(Text("EchoLong"), "");
  EXPECT_EQ(Text("EchoMemo"), "");
  EXPECT_EQ(Text("EchoTime"), "7.5");

  dialogs_.Clear();
  PressReturn("EchoEcho");  // the Time must be mended before the step
  EXPECT_EQ(LoggedKinds(), std::vector<std::string>{"error"});
  EXPECT_EQ(form.SelectedIndex(), 1);
  EXPECT_EQ(form.Table().Find(Names[1])->EchoCount, "");
  EXPECT_EQ(form.Table().Find(Names[1])->ObsMinutes, "7.5");

  dialogs_.Clear();
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(dialogs_.Log().empty()) << LogText();
}

// A file cut inside its image data (the reader's error), and one that ends
// before any image data (decodes to nothing): both are reported and leave the
// previous picture, strips and record on screen.
TEST_F(Form1Test, ADamagedImageKeepsThePreviousPictureAndRecord) {
  QFile whole(Path(Names[1]));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  whole.close();
  const QByteArray damaged[] = {bytes.left(bytes.indexOf("IDAT") + 40), bytes.left(33)};
  for (const QByteArray& content : damaged) {
    QFile file(Path(Names[1]));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    QFile::remove(Path(".veltdata.journal"));  // the window before was never closed
    dialogs_.Clear();

    TForm1& form = Start();
    const QImage middleStrip = form.findChild<QWidget*>("ImageVD")->grab().toImage();
    Type("EchoEcho", "0");
    PressReturn("EchoEcho");
    ASSERT_EQ(LoggedKinds(), std::vector<std::string>{"error"}) << content.size();
    EXPECT_EQ(form.SelectedIndex(), 1);  // the list shows the new selection
    EXPECT_EQ(Text("echoF"), Names[0]);  // the fields still belong to the first image
    EXPECT_EQ(ShownBackground(), Background(0));
    EXPECT_EQ(form.findChild<QWidget*>("ImageVD")->grab().toImage(), middleStrip);
    EXPECT_EQ(Text("EchoEcho"), "0");

    Type("EchoEcho", "4");
    Type("EchoLong", "2");
    form.NextImage();  // the commit goes to the record still shown
    EXPECT_EQ(form.Table().Find(Names[0])->EchoCount, "4");
    EXPECT_EQ(form.Table().Find(Names[1])->EchoCount, "");
    EXPECT_EQ(form.SelectedIndex(), 2);
    EXPECT_EQ(Text("echoF"), Names[2]);
    EXPECT_EQ(ShownBackground(), Background(2));
    form_.reset();
  }
  EXPECT_EQ(dialogs_.Log().back().text, "画像データがありません - 2612010010.png");
}

TEST_F(Form1Test, AnUnknownNameLosesTheSelectionAndTheNextStepStartsOver) {
  TForm1& form = Start();
  EXPECT_THROW(form.ApplyFilePath("gone.png"), VeltError);
  EXPECT_EQ(form.SelectedIndex(), -1);
  EXPECT_EQ(Text("echoF"), Names[0]);  // the shown image and fields stay
  try {
    form.ApplyFilePath("gone.png");
  } catch (const VeltError& e) {
    EXPECT_STREQ(e.what(), "不正なファイル名 - gone.png");
  }
  form.NextImage();
  EXPECT_EQ(form.SelectedIndex(), 0);
}

// Selecting by name finds the list's entry whatever the letter case, the
// first of names that differ only in case, also under its full path.
TEST_F(Form1Test, SelectsByNameIgnoringCase) {
  ASSERT_TRUE(QFile::copy(Path(Names[1]), Path("X.PNG")));
  ASSERT_TRUE(QFile::copy(Path(Names[2]), Path("x.png")));
  TForm1& form = Start();
  ASSERT_EQ(form.FileNames().ToVector(), (std::vector<std::string>{Names[0], Names[1], Names[2], "X.PNG", "x.png"}));
  const struct Case {
    const char* why;
    std::string text;
    int row;
    bool reported;  // no file of that very name
  } cases[] = {
      {"the first of two names that differ in case", "x.png", 3, false},
      {"a full path", dir_.path().toStdString() + "/" + Names[1], 1, false},
      {"another case of a listed name: selected, then reported", "2612010023.PNG", 2, true},
      {"the other case twin by its own spelling", "X.PNG", 3, false},
  };
  for (const Case& c : cases) {
    form.ApplyFilePath(Names[0]);
    const std::size_t logged = dialogs_.Log().size();
    bool reported = false;
    try {
      form.ApplyFilePath(c.text);
    } catch (const VeltError&) {
      reported = true;
    }
    EXPECT_EQ(form.SelectedIndex(), c.row) << c.why;
    EXPECT_EQ(reported, c.reported) << c.why;
    EXPECT_EQ(dialogs_.Log().size(), logged) << c.why;
  }
  EXPECT_EQ(ShownBackground(), Background(1));  // X.PNG is the copy of the second image
}

// A file name may hold "?" or "*": stepping onto such a file selects it, it
// does not turn the list's mask into its name.
TEST_F(Form1Test, StepsOntoANameWithWildcards) {
  ASSERT_TRUE(QFile::copy(Path(Names[2]), Path("2612010030?.png")));
  TForm1& form = Start();
  for (int i = 0; i < 3; ++i) form.NextImage();
  EXPECT_EQ(form.FileNames().size(), 4u);
  EXPECT_EQ(form.SelectedIndex(), 3);
  EXPECT_EQ(Text("echoF"), "2612010030?.png");
  EXPECT_TRUE(dialogs_.Log().empty()) << LogText();
  form.ApplyFilePath("*.txt");  // a mask names no file: the list follows it
  EXPECT_TRUE(form.FileNames().empty());
}

TEST_F(Form1Test, SelectingInTheListDropsUncommittedValues) {
  TForm1& form = Start();
  Type("EchoEcho", "5");
  auto* list = Child<QListView>("FileListBox1");
  list->setCurrentIndex(list->model()->index(2, 0));
  EXPECT_EQ(Text("echoF"), Names[2]);
  EXPECT_EQ(form.Table().Find(Names[0])->EchoCount, "");
  EXPECT_FALSE(form.Table().IsModified());
}

// Closing asks about the echo data only when something was stored, and the
// mark list is written on every attempt, Cancel included.
TEST_F(Form1Test, CloseQuestionWithYesNoAndCancel) {
  struct Case {
    Answer answer;
    bool closes;
    bool dataWritten;
  } cases[] = {{Answer::Cancel, false, false}, {Answer::No, true, false}, {Answer::Yes, true, true}};
  for (const auto& c : cases) {
    QFile::remove(Path("veltdata.csv"));
    QFile::remove(Path("marklist.txt"));
    QFile::remove(Path(".veltdata.journal"));  // the window of Cancel was never closed
    dialogs_.Clear();
    TForm1& form = Start();
    Child<QCheckBox>("Mark")->setChecked(true);
    Type("EchoEcho", "1");
    form.NextImage();
    ASSERT_TRUE(form.Table().IsModified()) << LogText() << form.SelectedIndex() << Text("echoF").toStdString();
    Type("EchoEcho", "9");  // typed, not committed: dropped before the question
    dialogs_.Script(c.answer);
    EXPECT_EQ(form.close(), c.closes);
    ASSERT_EQ(LoggedKinds(), std::vector<std::string>{"yesnocancel"}) << form.Table().IsModified();
    EXPECT_EQ(dialogs_.Log()[0].text, "エコーデータをファイルに保存しますか？");
    EXPECT_EQ(form.isVisible(), !c.closes);
    EXPECT_EQ(QFile::exists(Path("veltdata.csv")), c.dataWritten);
    EXPECT_EQ(ReadFileBytes(StdPath("marklist.txt")), std::string(Names[0]) + "\r\n");
    if (c.dataWritten) {
      EXPECT_EQ(ReadFileBytes(StdPath("veltdata.csv")), "2612010000.png,2026/12/01 00:00,1,0,0,10,\r\n");
    }
    EXPECT_EQ(Text("EchoEcho"), "");  // the second image's fields were refilled
    form_->hide();
    form_.reset();
  }
}

// Yes to the close question and a data file that cannot be written: the
// error is shown, the window stays open with the values in memory, and the
// mark list is written all the same.
TEST_F(Form1Test, CloseWhoseSaveFailsStaysOpen) {
  TForm1& form = Start();
  Child<QCheckBox>("Mark")->setChecked(true);
  Type("EchoEcho", "0");
  form.NextImage();
  QDir(dir_.path()).mkdir("veltdata.csv");  // a directory where the file should go
  dialogs_.Script(Answer::Yes);
  EXPECT_FALSE(form.close());
  EXPECT_EQ(LoggedKinds(), (std::vector<std::string>{"yesnocancel", "error"}));
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.Table().Find(Names[0])->EchoCount, "0");
  EXPECT_EQ(ReadFileBytes(StdPath("marklist.txt")), std::string(Names[0]) + "\r\n");
}

TEST_F(Form1Test, CloseWithoutStoredValuesAsksNothing) {
  TForm1& form = Start();
  Type("EchoEcho", "3");
  EXPECT_TRUE(form.close());
  EXPECT_TRUE(dialogs_.Log().empty());
  EXPECT_FALSE(QFile::exists(Path("marklist.txt")));  // no marks: nothing written
}

TEST_F(Form1Test, SaveAndExitWritesWithoutQuestions) {
  WriteFileBytes(StdPath("veltdata.csv"), "old\r\n");
  dialogs_.Script(Answer::No);
  TForm1& form = Start();
  Type("EchoEcho", "2");
  Type("EchoOthe", "1");
  form.NextImage();
  Type("EchoEcho", "8");  // not committed: not saved
  bool closed = false;
  QObject::connect(&form, &TForm1::Closed, [&] { closed = true; });
  form.SaveAndExit();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(form.CloseFlag());
  EXPECT_EQ(dialogs_.Log().size(), 1u);  // only the start-up offer
  EXPECT_EQ(ReadFileBytes(StdPath("veltdata.csv")), "2612010000.png,2026/12/01 00:00,2,0,1,10,\r\n");
  EXPECT_EQ(ReadFileBytes(StdPath("veltdata.bak")), "old\r\n");
  form_.reset();
}

TEST_F(Form1Test, SaveAndExitThatCannotWriteStaysOpenAndAsksAgainAtClose) {
  TForm1& form = Start();
  Type("EchoEcho", "0");
  form.NextImage();
  QDir(dir_.path()).mkdir("veltdata.csv");  // a directory where the file should go
  EXPECT_THROW(form.SaveAndExit(), std::exception);
  EXPECT_TRUE(form.isVisible());
  EXPECT_FALSE(form.CloseFlag());
  dialogs_.Script(Answer::No);
  EXPECT_TRUE(form.close());
  EXPECT_EQ(LoggedKinds(), std::vector<std::string>{"yesnocancel"});
}

TEST_F(Form1Test, LayoutAtTheOpeningSizeAndWhenEnlarged) {
  TForm1& form = Start();
  struct Control {
    const char* name;
    QSize size;
  } controls[] = {{"ImageM", {629, 400}},      {"ImageVT", {629, 13}},  {"ImageVD", {629, 82}},
                  {"ImageVL", {629, 25}},      {"ImageView", {120, 120}}, {"FileListBox1", {120, 127}},
                  {"SpinEMax", {57, 21}},      {"SpinEMin", {57, 21}},  {"echoF", {92, 20}},
                  {"echoT", {113, 20}},        {"EchoEcho", {46, 20}},  {"Panel4", {124, 183}},
                  {"Panel5", {124, 221}},      {"Panel7", {124, 124}},  {"Label0", {120, 17}}};
  for (const auto& c : controls) EXPECT_EQ(Child<QWidget>(c.name)->size(), c.size) << c.name;
  EXPECT_EQ(Child<QWidget>("SpinEMax")->pos(), QPoint(56, 136));
  EXPECT_EQ(Child<QWidget>("SpinEMin")->pos(), QPoint(56, 160));
  EXPECT_EQ(Child<QWidget>("Mark")->pos(), QPoint(104, 8));
  EXPECT_EQ(Child<QWidget>("EchoMemo")->pos(), QPoint(72, 153));
  EXPECT_EQ(form.minimumSize(), form.size());

  form.resize(form.width() + 200, form.height() + 100);
  QApplication::processEvents();
  EXPECT_EQ(Child<QWidget>("ImageM")->size(), QSize(829, 500));
  EXPECT_EQ(Child<QWidget>("ImageVD")->size(), QSize(829, 82));
  EXPECT_EQ(Child<QWidget>("Panel2")->width(), 124);
  EXPECT_EQ(Child<QWidget>("Panel3")->height(), 124);
  EXPECT_EQ(Child<QWidget>("ImageView")->size(), QSize(120, 120));
}

// The read-only fields show a whole name and slot in their 92 and 113 pixels:
// the room the style leaves for text (less the line edit's own margin of 2
// pixels each side) holds the text's width.
TEST_F(Form1Test, TheNameAndSlotFieldsShowTheirWholeText) {
  Start();
  struct Case {
    const char* field;
    QString text;
  } cases[] = {{"echoF", "2612132300.png"}, {"echoF", "2612132359.png"}, {"echoF", "9912312350.png"},
               {"echoT", "2026/12/13 23:50"}, {"echoT", "2099/12/31 23:50"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    QLineEdit* field = Child<QLineEdit>(c.field);
    field->setText(c.text);
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
    const QMargins margins = field->textMargins();
    const int room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field).width() -
                     margins.left() - margins.right() - 2 * 2;
    EXPECT_GE(room, field->fontMetrics().horizontalAdvance(c.text));
    EXPECT_EQ(field->font().pixelSize(), 12);
  }
}

TEST_F(Form1Test, MenuCaptionsByLanguageWithEveryItemEnabled) {
  struct Case {
    int language;
    std::vector<std::pair<const char*, QString>> captions;
  } cases[] = {
      {0,
       {{"N00", "ファイル(&F)"}, {"N01", "ディレクトリ指定(&D)"}, {"N02", "エコーデータの保存(&S)"},
        {"N03", "名前をつけてデータ保存"}, {"N04", "ファイルサイズデータの出力"}, {"N05", "全pngファイルの再圧縮"},
        {"N06", "エコーデータを保存して終了"}, {"Exit1", "終了(&X)"}, {"N10", "表示(&V)"},
        {"N11", "エコーデータの表示"}, {"N12", "マークの一覧表示"}, {"N13", "簡易グラフの表示(&G)"},
        {"N14", "時間別集計(&H)"}, {"N20", "設定(&C)"}, {"N21", "環境設定(&C)"}, {"N22", "設定値を保存"},
        {"Help1", "ヘルプ(&H)"}, {"Help2", "ヘルプ(&H)"}, {"About1", "バージョン情報(&A)"}}},
      {1,
       {{"N00", "File(&F)"}, {"N01", "Directry(&D)"}, {"N02", "Save veltdata.csv(&S)"}, {"N03", "Save as ..."},
        {"N04", "Out of filesize"}, {"N05", "Recompress all PNGfile"}, {"N06", "Save && Exit"},
        {"Exit1", "Exit(&X)"}, {"N10", "View(&V)"}, {"N11", "Echo Data"}, {"N12", "Mark file list"},
        {"N13", "Graph(&G)"}, {"N14", "Hourly counts(&H)"}, {"N20", "Setup(&C)"}, {"N21", "Setup(&C)"},
        {"N22", "Save setup..."}, {"Help1", "Help(&H)"}, {"Help2", "Help(Japanese)"}, {"About1", "About(&A)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    TCnfData cnf = DefaultCnf();
    cnf.Language = std::uint8_t(c.language);
    WriteSettings(cnf);
    Start();
    for (const auto& [name, caption] : c.captions) {
      auto* action = Child<QAction>(name);
      ASSERT_NE(action, nullptr);
      EXPECT_EQ(action->text(), caption) << name;
      EXPECT_TRUE(action->isEnabled()) << name;
      EXPECT_TRUE(action->isVisible()) << name;
    }
    // "&&" shows one "&"; "&X" marks the access key and is not shown.
    EXPECT_EQ(QAction(Child<QAction>("N06")->text()).iconText(), c.language == 1 ? "Save & Exit" : "エコーデータを保存して終了");
    // The Debug menu exists in a debug build only, in Japanese.
    auto* debugMenu = form_->findChild<QAction*>("NDG0");
    EXPECT_EQ(debugMenu != nullptr, DebugBuild);
    if (debugMenu) {
      EXPECT_EQ(debugMenu->text(), "デバッグ");
      EXPECT_EQ(Child<QAction>("NDG1")->text(), "設定の表示");
      EXPECT_EQ(Child<QAction>("NDG2")->text(), "テスト");
      EXPECT_EQ(Child<QAction>("N1")->text(), "テスト２");
    }
    EXPECT_EQ(Child<QAction>("DGLabel")->isVisible(), DebugBuild);
    form_.reset();
  }
}

// The commands of the window itself: save the echo data (asking before it
// overwrites), save and exit, exit.
TEST_F(Form1Test, FileMenuCommandsOfTheWindow) {
  WriteFileBytes(StdPath("veltdata.csv"), "old\r\n");
  dialogs_.Script(Answer::No);  // do not read it at start
  TForm1& form = Start();
  Type("EchoEcho", "1");
  form.NextImage();

  dialogs_.Clear();
  dialogs_.Script(Answer::No);
  Child<QAction>("N02")->trigger();
  EXPECT_EQ(dialogs_.Log().at(0).text, "veltdata.csvファイルが既に存在します。\r上書きしてもよろしいですか？");
  EXPECT_EQ(ReadFileBytes(StdPath("veltdata.csv")), "old\r\n");
  dialogs_.Script(Answer::Yes);
  Child<QAction>("N02")->trigger();
  EXPECT_EQ(ReadFileBytes(StdPath("veltdata.csv")), "2612010000.png,2026/12/01 00:00,1,0,0,10,\r\n");

  dialogs_.Clear();
  dialogs_.Script(Answer::Cancel);
  Child<QAction>("Exit1")->trigger();  // the close question, answered Cancel
  EXPECT_EQ(LoggedKinds(), std::vector<std::string>{"yesnocancel"});
  EXPECT_TRUE(form.isVisible());

  dialogs_.Clear();
  Child<QAction>("N06")->trigger();  // no question at all
  EXPECT_TRUE(dialogs_.Log().empty());
  EXPECT_FALSE(form.isVisible());
  form_.reset();
}

TEST_F(Form1Test, FieldOrderAndOtherFieldBySettings) {
  TCnfData cnf = DefaultCnf();
  cnf.SpecialMode = 1;
  cnf.UseOther = false;
  WriteSettings(cnf);
  Start();
  EXPECT_EQ(Child<QWidget>("EchoTime")->y(), 81);
  EXPECT_EQ(Child<QWidget>("EchoLong")->y(), 105);
  EXPECT_EQ(Child<QWidget>("LabelLong")->y(), 109);
  EXPECT_EQ(Child<QLabel>("LabelLong")->text(), "Long Echo1");
  EXPECT_EQ(Child<QLabel>("LabelOthe")->text(), "Long Echo2");
  // Tab order: the next control in the chain that takes the focus by Tab.
  auto nextTabStop = [](QWidget* w) {
    do w = w->nextInFocusChain();
    while (!((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()));
    return w->objectName().toStdString();
  };
  EXPECT_EQ(nextTabStop(Child<QWidget>("EchoEcho")), "EchoTime");
  EXPECT_EQ(nextTabStop(Child<QWidget>("EchoTime")), "EchoLong");
  EXPECT_EQ(nextTabStop(Child<QWidget>("EchoLong")), "EchoMemo");  // Other Data is off
  EXPECT_EQ(nextTabStop(Child<QWidget>("EchoMemo")), "EchoEcho");
  EXPECT_FALSE(Child<QWidget>("EchoOthe")->isEnabled());
}

// The Other Data field switched off is grey and skipped, but what it holds is
// still committed; a cleared Time on a fresh record is stored as empty and the
// record counts as edited.
TEST_F(Form1Test, ADisabledOtherFieldAndAClearedTimeAreStillCommitted) {
  TCnfData cnf = DefaultCnf();
  cnf.UseOther = false;
  WriteSettings(cnf);
  TForm1& form = Start();
  ASSERT_FALSE(Child<QWidget>("EchoOthe")->isEnabled());
  Type("EchoEcho", "2");
  Type("EchoOthe", "1");
  form.NextImage();
  EXPECT_EQ(form.Table().Find(Names[0])->OtherCount, "1");

  Type("EchoTime", "");
  form.NextImage();
  EXPECT_TRUE(dialogs_.Log().empty()) << LogText();
  EXPECT_EQ(form.Table().Find(Names[1])->ObsMinutes, "");
  EXPECT_TRUE(form.Table().Find(Names[1])->Edited);
}

TEST_F(Form1Test, DisplayRangeFieldsMoveTheirLimits) {
  TCnfData cnf = DefaultCnf();
  cnf.DispMax = 1100;
  cnf.DispMin = 600;
  WriteSettings(cnf);
  TForm1& form = Start();
  EXPECT_EQ(form.TopRow(), 130);
  EXPECT_EQ(form.BottomRow(), 380);
  auto* high = Child<QSpinBox>("SpinEMax");
  auto* low = Child<QSpinBox>("SpinEMin");
  high->setValue(950);
  form.SpinEMaxExit();
  EXPECT_EQ(low->maximum(), 949);
  EXPECT_EQ(form.TopRow(), 205);
  EXPECT_EQ(form.Settings().DispMax, 950);
  low->setValue(800);
  form.SpinEMinExit();
  EXPECT_EQ(high->minimum(), 801);
  EXPECT_EQ(form.BottomRow(), 280);
  EXPECT_EQ(form.Settings().DispMin, 800);
}

// The magnifier around the pointer: 30 x 30 picture pixels four times, with
// the overlay combined. The time mark (black over yellow at column 61, rows
// 91-94) seen with the pointer on it from the main image.
TEST_F(Form1Test, MagnifierFollowsThePointer) {
  TForm1& form = Start();
  form.UpdateMagnifier("ImageM", 61, 92);  // square from column 46, row 77
  auto shown = [&](int x, int y) { return form.findChild<ImageBox*>("ImageView")->Image().pixel(x, y); };
  EXPECT_EQ(shown(60, 56), qRgb(0, 0, 0));        // row 91: the black pixel
  EXPECT_EQ(shown(60, 60), qRgb(255, 255, 0));    // row 92: yellow
  EXPECT_EQ(shown(62, 56), qRgb(128, 128, 0));    // the cross over black
  EXPECT_EQ(shown(0, 0), Background(0));
  EXPECT_EQ(shown(40, 0), Background(0) ^ 0x00808000u);  // a window line
  form.UpdateMagnifier("ImageVL", 61, 5);  // the bottom strip's rows 375-399
  EXPECT_EQ(shown(60, 56), Background(0));
}

TEST_F(Form1Test, EmptyDirectoryShowsNothingAndCommitsNothing) {
  for (const char* name : Names) QFile::remove(Path(name));
  TForm1& form = Start();
  EXPECT_EQ(form.SelectedIndex(), -1);
  EXPECT_EQ(Text("echoT"), "");
  Type("EchoEcho", "3");
  form.NextImage();
  EXPECT_EQ(form.Table().Size(), 0u);
  EXPECT_TRUE(dialogs_.Log().empty());
}

// An image copied from a Windows machine keeps its cp932 name bytes, no
// UTF-8: the list shows the name readably, and its tally and bookmark come
// back after a save and a restart, under the very bytes of its name.
TEST_F(Form1Test, ANameOfNoUtf8KeepsItsTallyAndBookmarkThroughARestart) {
  const std::string name = "\x8a\xcf\x91\xaa" "2612010015.png";  // 観測2612010015.png in cp932
  const std::string directory = dir_.path().toStdString();
  std::filesystem::copy_file(directory + "/" + Names[1], directory + "/" + name);
  // The temporary directory removes only what Qt can name.
  struct RemoveAtEnd {
    std::string path;
    ~RemoveAtEnd() { std::filesystem::remove(path); }
  } removeAtEnd{directory + "/" + name};
  {
    TForm1& form = Start();
    ASSERT_EQ(form.FileNames().size(), 4u);
    EXPECT_EQ(form.FileNames()[3], name);
    EXPECT_EQ(Child<QListView>("FileListBox1")->model()->index(3, 0).data().toString(), "観測2612010015.png");
    for (int i = 0; i < 3; ++i) form.NextImage();
    EXPECT_EQ(Text("echoF"), "観測2612010015.png");
    EXPECT_EQ(Text("echoT"), "2026/12/01 00:10");
    EXPECT_EQ(ShownBackground(), Background(1));
    Type("EchoEcho", "2");
    Type("EchoMemo", "ノイズ");
    Child<QCheckBox>("Mark")->setChecked(true);
    form.NextImage();  // the last image: commit and stay
    dialogs_.Script(Answer::Yes);
    EXPECT_TRUE(form.close());
    form_.reset();
  }
  EXPECT_EQ(ReadFileBytes(StdPath("veltdata.csv")),
            name + ",2026/12/01 00:10,2,0,0,5,\x83\x6d\x83\x43\x83\x59\r\n");
  EXPECT_EQ(ReadFileBytes(StdPath("marklist.txt")), name + "\r\n");

  dialogs_.Clear();
  dialogs_.Script(Answer::Yes);  // read the data file
  TForm1& form = Start();
  EXPECT_EQ(form.Table().Size(), 4u);  // the record of the data file first, then the other images
  EXPECT_EQ(form.Table().PrevMarked(Names[2]), name);
  form.JumpTo(form.Table().PrevMarked(Names[2]));
  EXPECT_EQ(form.SelectedIndex(), 3);
  EXPECT_EQ(Text("EchoEcho"), "2");
  EXPECT_EQ(Text("EchoMemo"), "ノイズ");
  EXPECT_TRUE(Child<QCheckBox>("Mark")->isChecked());
  EXPECT_EQ(form.Table().NextUnfilled(name), Names[0]);
  EXPECT_EQ(LoggedKinds(), std::vector<std::string>{"yesno"});
}

// Memos read from the data file go back with their bytes while the observer
// leaves them alone, whatever the bytes are; a memo the observer changes is
// stored in cp932.
TEST_F(Form1Test, MemosKeepTheirBytesUntilTheObserverChangesThem) {
  const std::string keep = "\x87\x90\xed\x40\x80&#x301C;";  // NEC ≒, IBM 纊, a stray byte, 〜
  WriteFileBytes(StdPath("veltdata.csv"), "2612010000.png,2026/12/01 00:00,1,0,0,10," + keep + "\r\n" +
                                              "2612010010.png,2026/12/01 00:10,1,0,0,10," + keep + "\r\n");
  dialogs_.Script(Answer::Yes);
  TForm1& form = Start();
  EXPECT_EQ(Text("EchoMemo"), "≒纊\uFFFD〜");
  Type("EchoEcho", "3");  // another value changes: the record is stored
  form.NextImage();
  EXPECT_EQ(Text("EchoMemo"), "≒纊\uFFFD〜");
  Type("EchoMemo", Text("EchoMemo") + "IF");
  form.NextImage();
  form.SaveAndExit();
  EXPECT_EQ(ReadFileBytes(StdPath("veltdata.csv")),
            "2612010000.png,2026/12/01 00:00,3,0,0,10," + keep + "\r\n" +
                "2612010010.png,2026/12/01 00:10,1,0,0,10,\x81\xe0\xfa\x5c&#xFFFD;&#x301C;IF\r\n");
  form_.reset();
}

}  // namespace
}  // namespace velt
