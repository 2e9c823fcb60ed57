// The main window's menu commands through their menu actions: the saves, save
// as, save and exit, and the change of image directory by the directory
// chooser and by the settings dialog, with its questions and its failures.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "core/build_config.h"
#include "core/directory_listing.h"
#include "core/text_file.h"
#include "settings/settings.h"
#include "tests/ui/two_nights.h"
#include "ui/form1.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

class Form1MenuTest : public ::testing::Test, protected TwoNights {
protected:
  void SetUp() override { MakeNights(2); }
  void TearDown() override {
    if (form_) {
      form_->hide();
      form_.reset();
    }
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u) << "a scripted question was never asked";
    QDir::setCurrent(previousDir_);
  }

  TForm1& Start(int language = 0) {
    WriteSettings(language);
    form_ = std::make_unique<TForm1>(dialogs_, ProgramPath());
    form_->ChooseDirectory = [this](std::string& directory) {
      ++chooserRuns_;
      if (!chosen_) return false;
      directory = *chosen_;
      return true;
    };
    return *form_;
  }

  void Trigger(const char* item) {
    auto* action = form_->findChild<QAction*>(item);
    ASSERT_NE(action, nullptr) << item;
    ASSERT_TRUE(action->isEnabled()) << item;
    action->trigger();
  }
  QLineEdit* Field(const char* name) { return form_->findChild<QLineEdit*>(name); }
  void Type(const char* field, const char* text) { Field(field)->setText(text); }
  // Stores a count for the shown image and steps on.
  void Tally(const char* echo) {
    Type("EchoEcho", echo);
    form_->NextImage();
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const auto& e : dialogs_.Log()) texts.push_back(e.kind + ": " + e.text);
    return texts;
  }
  std::vector<std::string> TableNames() {
    std::vector<std::string> names;
    for (const TEData0& r : form_->Table().Records()) names.push_back(r.FileName);
    return names;
  }
  bool InDirectory(const char* dir) { return SameDirectory(".", Path(dir)); }

  ScriptedDialogs dialogs_;
  std::unique_ptr<TForm1> form_;
  std::optional<std::string> chosen_;
  int chooserRuns_ = 0;
};

// ---------------------------------------------------------------------------
// Saves

TEST_F(Form1MenuTest, SaveAsksBeforeOverwritingAndNoWritesNothing) {
  WriteFileBytes(Path("a", "veltdata.csv"), "old\r\n");
  dialogs_.Script(Answer::No);  // do not read it at start
  Start();
  Tally("1");
  Type("EchoEcho", "9");  // typed for the second image, not stored

  dialogs_.Clear();
  dialogs_.Script(Answer::No);
  Trigger("N02");
  EXPECT_EQ(Texts(), std::vector<std::string>{"yesno: veltdata.csvファイルが既に存在します。\r上書きしてもよろしいですか？"});
  EXPECT_EQ(ReadFileBytes(Path("a", "veltdata.csv")), "old\r\n");
  EXPECT_FALSE(fs::exists(Path("a", "veltdata.bak")));

  dialogs_.Script(Answer::Yes);
  Trigger("N02");
  // The uncommitted 9 stays out; the fields still hold it.
  EXPECT_EQ(ReadFileBytes(Path("a", "veltdata.csv")), "2612132300.png,2026/12/13 23:00,1,0,0,10,\r\n");
  EXPECT_EQ(ReadFileBytes(Path("a", "veltdata.bak")), "old\r\n");
  EXPECT_EQ(Field("EchoEcho")->text(), "9");
}

TEST_F(Form1MenuTest, SaveAsElsewhereLeavesTheImageDirectoryCurrent) {
  Start(1);
  Tally("2");
  QDir(root_.path()).mkdir("copies");
  const std::string copy = Path("copies", "night.csv");
  form_->SaveDialog1 = [&] {
    // As a dialog might: it wanders off to the directory it saves into.
    EXPECT_TRUE(InDirectory("a"));
    QDir::setCurrent(QString::fromStdString(Path("copies")));
    return std::optional<std::string>(copy);
  };
  const std::string journal = Path("a", ".veltdata.journal");
  ASSERT_TRUE(fs::exists(journal));
  const std::string journaled = ReadFileBytes(journal);
  Trigger("N03");
  EXPECT_TRUE(dialogs_.Log().empty());
  EXPECT_EQ(ReadFileBytes(copy), "2612132300.png,2026/12/13 23:00,2,0,0,10,\r\n");
  EXPECT_TRUE(InDirectory("a"));
  // A copy elsewhere is not the image directory's data file: the recovery
  // journal of the values not yet saved there stays.
  EXPECT_EQ(ReadFileBytes(journal), journaled);

  // A later plain save writes into the image directory, not beside the copy.
  Trigger("N02");
  EXPECT_TRUE(fs::exists(Path("a", "veltdata.csv")));
  EXPECT_FALSE(fs::exists(Path("copies", "veltdata.csv")));
  EXPECT_FALSE(fs::exists(journal));

  // Into an existing file: the save's own question, in the language.
  dialogs_.Script(Answer::No);
  Trigger("N03");
  EXPECT_EQ(dialogs_.Log().back().text, copy + " file exist.\rOver write OK?");
  EXPECT_FALSE(fs::exists(Path("copies", "night.bak")));
}

TEST_F(Form1MenuTest, SaveAsRestoresTheDirectoryAfterCancelAndAfterAFailure) {
  Start();
  Tally("2");
  const std::string elsewhere = Path("b");
  struct Case {
    const char* what;
    std::optional<std::string> chosen;
    bool error;
  } cases[] = {
      {"cancelled", std::nullopt, false},
      {"into a directory that does not exist", Path("gone", "x.csv"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialogs_.Clear();
    form_->SaveDialog1 = [&] {
      QDir::setCurrent(QString::fromStdString(elsewhere));
      return c.chosen;
    };
    Trigger("N03");
    EXPECT_TRUE(InDirectory("a"));
    EXPECT_EQ(dialogs_.Log().size(), c.error ? 1u : 0u);
    if (c.error) {
      EXPECT_EQ(dialogs_.Log()[0].kind, "error");
    }
  }
  EXPECT_FALSE(fs::exists(Path("b", "veltdata.csv")));
}

TEST_F(Form1MenuTest, SaveDialogOffersCsvInTheImageDirectoryWithoutItsOwnQuestion) {
  Start();
  const std::unique_ptr<QFileDialog> dialog(MakeSaveDialog1(form_.get()));
  EXPECT_EQ(dialog->objectName(), "SaveDialog1");
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->nameFilters(), (QStringList{"CSVファイル(*.csv)", "すべてのファイル(*.*)"}));
  EXPECT_EQ(dialog->defaultSuffix(), "csv");
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
  EXPECT_EQ(dialog->directory().canonicalPath(), QDir(QString::fromStdString(Path("a"))).canonicalPath());
}

TEST_F(Form1MenuTest, SaveAndExitAsksNothingAndLeavesUncommittedInputOut) {
  WriteFileBytes(Path("a", "veltdata.csv"), "old\r\n");
  dialogs_.Script(Answer::No);
  Start();
  Tally("3");
  Type("EchoEcho", "8");
  dialogs_.Clear();
  Trigger("N06");
  EXPECT_TRUE(dialogs_.Log().empty());
  EXPECT_EQ(ReadFileBytes(Path("a", "veltdata.csv")), "2612132300.png,2026/12/13 23:00,3,0,0,10,\r\n");
  EXPECT_TRUE(form_->CloseFlag());
  EXPECT_FALSE(form_->isVisible());
}

// ---------------------------------------------------------------------------
// The change of image directory

TEST_F(Form1MenuTest, ChangeWithUnsavedValuesSavesIntoTheDirectoryLeft) {
  WriteFileBytes(Path("a", "veltdata.csv"), "old\r\n");
  WriteFileBytes(Path("b", "veltdata.csv"), "2612140010.png,2026/12/14 00:10,5,1,0,10,NS\r\n");
  dialogs_.Script(Answer::No);  // a's file is not read at start
  TForm1& form = Start(1);
  Tally("4");
  form.Table().SetMarked("2612132310.png");
  Type("EchoEcho", "7");  // typed, not stored: never saved anywhere

  dialogs_.Clear();
  dialogs_.Script({Answer::Yes, Answer::Yes, Answer::Yes});  // save, overwrite a's file, read b's file
  chosen_ = Path("b");
  Trigger("N01");
  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         "yesno: Want to Save veltdata.csv ?",
                         "yesno: " + Path("a", "veltdata.csv") + " file exist.\rOver write OK?",
                         "yesno: veltdata.csv file exist\rWant to read echo data ?",
                     }));
  // The old directory: its data written there, with the backup; no mark list.
  EXPECT_EQ(ReadFileBytes(Path("a", "veltdata.csv")), "2612132300.png,2026/12/13 23:00,4,0,0,10,\r\n");
  EXPECT_EQ(ReadFileBytes(Path("a", "veltdata.bak")), "old\r\n");
  EXPECT_FALSE(fs::exists(Path("a", "marklist.txt")));
  // The new one: its file untouched and read, the list and the table its own.
  EXPECT_EQ(ReadFileBytes(Path("b", "veltdata.csv")), "2612140010.png,2026/12/14 00:10,5,1,0,10,NS\r\n");
  EXPECT_FALSE(fs::exists(Path("b", "veltdata.bak")));
  EXPECT_TRUE(InDirectory("b"));
  EXPECT_EQ(form.FileNames().ToVector(), (std::vector<std::string>{"2612140000.png", "2612140010.png"}));
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"2612140010.png", "2612140000.png"}));
  EXPECT_FALSE(form.Table().HasMarks());
  EXPECT_EQ(form.SelectedIndex(), 0);
  EXPECT_EQ(Field("echoF")->text(), "2612140000.png");
  EXPECT_EQ(Field("EchoEcho")->text(), "");
  EXPECT_EQ(form.Picture().pixel(300, 300), qRgb(70, 20, 30));
  EXPECT_EQ(form.Settings().DataDir, Path("b"));
}

TEST_F(Form1MenuTest, ChangeToADirectoryWithoutDataFileAsksNothing) {
  TForm1& form = Start();
  chosen_ = Path("b");
  Trigger("N01");
  EXPECT_TRUE(dialogs_.Log().empty());
  EXPECT_TRUE(InDirectory("b"));
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"2612140000.png", "2612140010.png"}));
  for (const TEData0& r : form.Table().Records()) EXPECT_FALSE(r.Edited || r.FromFile) << r.FileName;
  EXPECT_EQ(Field("echoT")->text(), "2026/12/14 00:00");

  // A cancelled chooser changes nothing.
  chosen_.reset();
  Trigger("N01");
  EXPECT_EQ(chooserRuns_, 2);
  EXPECT_TRUE(InDirectory("b"));
}

TEST_F(Form1MenuTest, ChangeAnsweredNoDropsTheOldValuesAndWritesNothing) {
  TForm1& form = Start();
  Tally("4");
  dialogs_.Script(Answer::No);
  chosen_ = Path("b");
  Trigger("N01");
  EXPECT_FALSE(fs::exists(Path("a", "veltdata.csv")));
  EXPECT_FALSE(form.Table().IsModified());
  EXPECT_TRUE(InDirectory("b"));
}

// Asked to save and then declining to overwrite the old file, the observer
// keeps the tally: it is not dropped with the old directory's records.
TEST_F(Form1MenuTest, DecliningTheOverwriteKeepsTheWindowAndItsTally) {
  WriteFileBytes(Path("a", "veltdata.csv"), "old\r\n");
  dialogs_.Script(Answer::No);
  TForm1& form = Start();
  Tally("4");
  dialogs_.Script({Answer::Yes, Answer::No});
  chosen_ = Path("b");
  Trigger("N01");
  EXPECT_TRUE(InDirectory("a"));
  EXPECT_EQ(form.Table().Find("2612132300.png")->EchoCount, "4");
  EXPECT_EQ(form.Settings().DataDir, Path("a"));
  EXPECT_EQ(ReadFileBytes(Path("a", "veltdata.csv")), "old\r\n");
}

TEST_F(Form1MenuTest, FailuresLeaveTheWindowWhereItWasWithItsTally) {
  struct Case {
    const char* what;
    const char* target;
    std::vector<Answer> answers;
    bool blockSave;  // a directory stands where a's data file would go
  } cases[] = {
      {"the chosen directory vanished", "gone", {Answer::No}, false},
      {"the data file of the directory left cannot be written", "b", {Answer::Yes}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.blockSave) QDir(QString::fromStdString(Path("a"))).mkdir("veltdata.csv");
    dialogs_.Clear();
    TForm1& form = Start();
    Tally("6");
    for (Answer a : c.answers) dialogs_.Script(a);
    chosen_ = Path(c.target);
    Trigger("N01");
    ASSERT_FALSE(dialogs_.Log().empty());
    EXPECT_EQ(dialogs_.Log().back().kind, "error");
    EXPECT_TRUE(InDirectory("a"));
    EXPECT_EQ(form.FileNames().ToVector(), (std::vector<std::string>{"2612132300.png", "2612132310.png"}));
    EXPECT_EQ(form.Table().Find("2612132300.png")->EchoCount, "6");
    EXPECT_EQ(form.Settings().DataDir, Path("a"));
    form_.reset();
    QDir::setCurrent(QString::fromStdString(Path("a")));
  }
}

TEST_F(Form1MenuTest, ADataFileThatCannotBeReadIsReportedAndTheChangeCompletes) {
  // A socket where b's data file would be: it exists, and cannot be opened.
  const std::string socketPath = Path("b", "veltdata.csv");
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  Start();
  dialogs_.Script(Answer::Yes);  // read it
  chosen_ = Path("b");
  Trigger("N01");
  ::close(fd);
  ASSERT_EQ(dialogs_.Log().size(), 2u);
  EXPECT_EQ(dialogs_.Log()[1].kind, "error");
  EXPECT_TRUE(InDirectory("b"));
  EXPECT_EQ(TableNames(), (std::vector<std::string>{"2612140000.png", "2612140010.png"}));
  EXPECT_EQ(Field("echoF")->text(), "2612140000.png");
}

// ---------------------------------------------------------------------------
// The settings dialog

TEST_F(Form1MenuTest, SettingsLeftWithOkAndTheSameDirectoryKeepTheTable) {
  TForm1& form = Start();
  Tally("3");
  int runs = 0;
  form.ExecuteSettings = [&](TCnfData& cnf) {
    ++runs;
    cnf.DispMax = 1000;
    return true;
  };
  Trigger("N21");
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(dialogs_.Log().empty());
  EXPECT_TRUE(InDirectory("a"));
  EXPECT_EQ(form.Table().Find("2612132300.png")->EchoCount, "3");
  EXPECT_EQ(form.TopRow(), 180);  // the settings were applied
  EXPECT_EQ(Field("echoF")->text(), "2612132310.png");

  // Cancelled: nothing at all.
  form.ExecuteSettings = [](TCnfData& cnf) {
    cnf.DispMax = 1100;
    return false;
  };
  Trigger("N21");
  EXPECT_EQ(form.TopRow(), 180);
}

// The settings dialog has already made the new directory current when the
// old data are saved: they must go into the directory left, and the new
// directory's own file must be neither overwritten nor read as the old data.
TEST_F(Form1MenuTest, SettingsChangingTheDirectorySaveIntoTheDirectoryLeft) {
  WriteFileBytes(Path("b", "veltdata.csv"), "2612140010.png,2026/12/14 00:10,5,1,0,10,NS\r\n");
  TForm1& form = Start();
  Tally("4");
  form.ExecuteSettings = [&](TCnfData& cnf) {
    cnf.DataDir = Path("b");
    return true;
  };
  dialogs_.Script({Answer::Yes, Answer::Yes});  // save, read b's file
  Trigger("N21");
  EXPECT_EQ(Texts(), (std::vector<std::string>{"yesno: エコーデータをファイルに保存しますか？",
                                               "yesno: エコーデータファイルが存在します。\rデータを読み込みますか"}));
  EXPECT_EQ(ReadFileBytes(Path("a", "veltdata.csv")), "2612132300.png,2026/12/13 23:00,4,0,0,10,\r\n");
  EXPECT_EQ(ReadFileBytes(Path("b", "veltdata.csv")), "2612140010.png,2026/12/14 00:10,5,1,0,10,NS\r\n");
  EXPECT_FALSE(fs::exists(Path("b", "veltdata.bak")));
  EXPECT_TRUE(InDirectory("b"));
  EXPECT_EQ(form.Table().Find("2612132300.png"), nullptr);
  EXPECT_EQ(form.Table().Find("2612140010.png")->EchoCount, "5");
  EXPECT_EQ(Field("echoF")->text(), "2612140000.png");
}

TEST_F(Form1MenuTest, SettingsChangeWhoseSaveFailsGoesBackToTheDirectoryLeft) {
  QDir(QString::fromStdString(Path("a"))).mkdir("veltdata.csv");
  TForm1& form = Start();
  Tally("4");
  form.ExecuteSettings = [&](TCnfData& cnf) {
    cnf.DataDir = Path("b");
    return true;
  };
  dialogs_.Script(Answer::Yes);
  Trigger("N21");
  EXPECT_EQ(dialogs_.Log().back().kind, "error");
  EXPECT_TRUE(InDirectory("a"));
  EXPECT_EQ(form.FileNames().ToVector(), (std::vector<std::string>{"2612132300.png", "2612132310.png"}));
  EXPECT_EQ(form.Table().Find("2612132300.png")->EchoCount, "4");
  // The list shows the image the fields belong to.
  EXPECT_EQ(form.SelectedIndex(), 1);
  EXPECT_EQ(Field("echoF")->text(), "2612132310.png");
}

// ---------------------------------------------------------------------------
// The Debug menu's commands (its menu exists in a debug build only)

TEST_F(Form1MenuTest, DebugCommandsShowTheirBoxes) {
  TForm1& form = Start();
  EXPECT_EQ(form.findChild<QAction*>("NDG1") != nullptr, DebugBuild);
  form.NDG1Click();
  dialogs_.Script(Answer::No);  // the answer is not used
  form.NDG2Click();
  form.N1Click();
  ASSERT_EQ(dialogs_.Log().size(), 3u);
  EXPECT_EQ(dialogs_.Log()[0].kind, "message");
  EXPECT_EQ(dialogs_.Log()[0].text, SettingsReport(form.Settings()));
  EXPECT_EQ(dialogs_.Log()[1].kind, "yesno");
  EXPECT_EQ(dialogs_.Log()[1].text, "ok");
  EXPECT_EQ(dialogs_.Log()[2].text,
            "ImageView\r  Width:120\r Height:120\rImageM.Width:629\rImageM.Picture.Bitmap.Width:720\r");
}

}  // namespace
}  // namespace velt
