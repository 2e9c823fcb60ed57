// The recovery journal in the main window: a viewer killed in the middle of a
// tally (a real process, killed with SIGKILL), the restore question at the
// next start, discarding, closing and saving, a read-only directory.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/temp_dir.h"
#include "core/echo_data_file.h"
#include "core/echo_journal.h"
#include "core/errors.h"
#include "core/safe_file.h"
#include "settings/settings.h"
#include "small_day.h"
#include "ui/form1.h"

extern char** environ;

namespace velt {
namespace {

using testing::FileBytes;
using testing::PutFile;

// The tally child (tests/ui/child), started on a directory with the entries
// to type; its report is read up to "stored", after which it waits to be
// killed.
class TallyChild {
public:
  TallyChild(const std::string& dir, std::vector<std::string> args) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    args.insert(args.begin(), {VELT_TALLY_CHILD, dir});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    if (posix_spawn(&pid_, VELT_TALLY_CHILD, &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // Up to "stored", or the child's end; a minute at most.
    char buffer[4096];
    pollfd p{out[0], POLLIN, 0};
    while (pid_ > 0 && !Stored() && ::poll(&p, 1, 60000) > 0) {
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      output_.append(buffer, size_t(n));
    }
    ::close(out[0]);
  }
  ~TallyChild() { Kill(); }

  bool Stored() const { return output_.ends_with("stored\n"); }
  const std::string& Output() const { return output_; }
  // The end a process cannot prepare for.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

private:
  pid_t pid_ = -1;
  std::string output_;
};

class JournalTest : public ::testing::Test {
protected:
  void TearDown() override {
    if (form_) {
      form_->hide();
      form_.reset();
    }
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u) << "a scripted question was never asked";
  }

  std::string Dir() const { return day_.dir.path().toStdString(); }
  std::string JournalPath() const { return day_.Path(JournalFileName); }
  TForm1& Start() {
    form_ = std::make_unique<TForm1>(dialogs_, day_.ProgramPath());
    return *form_;
  }
  QLineEdit* Edit(const char* name) { return form_->findChild<QLineEdit*>(name); }
  QString Text(const char* name) { return Edit(name)->text(); }
  bool Marked() { return form_->findChild<QCheckBox*>("Mark")->isChecked(); }
  void Store(const char* echo, const char* memo = "") {
    Edit("EchoEcho")->setText(echo);
    Edit("EchoMemo")->setText(QString::fromUtf8(memo));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(Edit("EchoMemo"), &press);
  }
  void TypeX() {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::ShiftModifier, "X");
    QApplication::sendEvent(Edit("EchoEcho"), &press);
  }
  std::string LogText() {
    std::string all;
    for (const auto& e : dialogs_.Log()) all += e.kind + ": " + e.text + "\n";
    return all;
  }

  SmallDay day_{4};
  ScriptedDialogs dialogs_;
  std::unique_ptr<TForm1> form_;
};

// The observer's night, cut short: three images stored, the process killed
// right after the last Return, before anything was saved. The next viewer
// offers the values back; Yes and "X" write every one into the data file.
TEST_F(JournalTest, AKilledViewersValuesComeBackAndAreSaved) {
  {
    TallyChild child(Dir(), {"3|1|0|10|NS,雨 流星|M", "0|0||10||", "5|2|1|8|IF|"});
    ASSERT_TRUE(child.Stored()) << child.Output();
    EXPECT_EQ(child.Output().find("error"), std::string::npos) << child.Output();
    child.Kill();
  }
  ASSERT_FALSE(FileExists(day_.Path("veltdata.csv")));
  ASSERT_TRUE(FileExists(JournalPath()));

  dialogs_.Script(Answer::Yes);
  TForm1& form = Start();
  ASSERT_EQ(dialogs_.Log().size(), 1u) << LogText();
  EXPECT_EQ(dialogs_.Log()[0].kind, "yesno");
  EXPECT_EQ(dialogs_.Log()[0].text, "前回保存されていない入力が 3 件あります。復元しますか？");
  // The first image shows its record as restored.
  EXPECT_EQ(Text("echoF"), "2612130000.png");
  EXPECT_EQ(Text("EchoEcho"), "3");
  EXPECT_EQ(Text("EchoLong"), "1");
  EXPECT_EQ(Text("EchoMemo"), "NS,雨 流星");
  EXPECT_TRUE(Marked());
  EXPECT_TRUE(form.Table().IsModified());

  TypeX();
  EXPECT_EQ(FileBytes(day_.Path("veltdata.csv")),
            "2612130000.png,2026/12/13 00:00,3,1,0,10,NS,\x89J \x97\xac\x90\xaf\r\n"
            "2612130010.png,2026/12/13 00:10,0,0,0,10,\r\n"
            "2612130020.png,2026/12/13 00:20,5,2,1,8,IF\r\n");
  EXPECT_EQ(FileBytes(day_.Path("marklist.txt")), "2612130000.png\r\n");
  EXPECT_FALSE(FileExists(JournalPath())) << "saved: nothing left to keep";
}

// No keeps the journal as ".bak" (an older one is replaced) and restores
// nothing.
TEST_F(JournalTest, NoSetsTheJournalAside) {
  const std::string journal = "E-,2612130010.png,2026/12/13 00:10,4,0,0,10,\r\n";
  PutFile(JournalPath(), journal);
  PutFile(JournalPath() + ".bak", "an older journal\r\n");
  dialogs_.Script(Answer::No);
  TForm1& form = Start();
  EXPECT_EQ(LogText(), "yesno: 前回保存されていない入力が 1 件あります。復元しますか？\n");
  EXPECT_FALSE(FileExists(JournalPath()));
  EXPECT_EQ(FileBytes(JournalPath() + ".bak"), journal);
  EXPECT_FALSE(form.Table().IsModified());
  EXPECT_EQ(form.Table().GetRecord("2612130010.png").EchoCount, "");
}

// In English, and with damaged lines: the others are restored, the damaged
// ones counted in one notice; the journal as it was is kept aside and goes on
// without them.
TEST_F(JournalTest, DamagedLinesAreSkippedWithOneNotice) {
  const std::string journal =
      "E-,2612130010.png,2026/12/13 00:10,4,0,0,10,\r\n"
      "garbage\r\n"
      "EM,2612130020.png,2026/12/13 00:20,2,0,0,10,\r\n"
      "E-,2612130030.png,2026/12/13 00:30,9,0";
  PutFile(JournalPath(), journal);
  TCnfData cnf;
  DefaultSettings(cnf, day_.ProgramPath());
  cnf.Language = 1;
  const SettingsImage image = MakeSettingsImage(cnf);
  WriteFileBytes(day_.Path("veltview.ini"), std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
  dialogs_.Script(Answer::Yes);
  TForm1& form = Start();
  EXPECT_EQ(LogText(),
            "yesno: 2 unsaved entries from the last run were found. Restore them?\n"
            "inform: 2 damaged lines could not be restored and were skipped.\r"
            "The journal as it was is kept as .veltdata.journal.bak.\n");
  EXPECT_EQ(form.Table().GetRecord("2612130010.png").EchoCount, "4");
  EXPECT_TRUE(form.Table().GetRecord("2612130020.png").Marked);
  EXPECT_EQ(form.Table().GetRecord("2612130030.png").EchoCount, "");
  EXPECT_EQ(FileBytes(JournalPath() + ".bak"), journal);
  EXPECT_EQ(FileBytes(JournalPath()),
            "E-,2612130010.png,2026/12/13 00:10,4,0,0,10,\r\n"
            "EM,2612130020.png,2026/12/13 00:20,2,0,0,10,\r\n");
}

// The journal lives from the first change to the save or the close.
TEST_F(JournalTest, ChangesAreJournaledUntilSavedOrDiscarded) {
  TForm1& form = Start();
  EXPECT_TRUE(dialogs_.Log().empty());
  EXPECT_FALSE(FileExists(JournalPath())) << "no change, no file";
  Store("3", "雨");
  EXPECT_EQ(FileBytes(JournalPath()), "E-,2612130000.png,2026/12/13 00:00,3,,,10,\x89J\r\n");
  Store("");  // the next image, looked at only: no line
  EXPECT_EQ(ReadJournal(JournalPath()).Entries.size(), 1u);
  form.SaveDataFileInto("", false);
  EXPECT_FALSE(FileExists(JournalPath()));
  Store("1");
  EXPECT_EQ(ReadJournal(JournalPath()).Entries.size(), 1u);
  // Closing without saving: the observer chose to discard.
  dialogs_.Script(Answer::No);
  form.close();
  EXPECT_FALSE(FileExists(JournalPath()));
  EXPECT_EQ(FileBytes(day_.Path("veltdata.csv")), "2612130000.png,2026/12/13 00:00,3,0,0,10,\x89J\r\n");
}

// The automatic recompression takes its time: the line is in the journal
// before it runs. A recompression that fails leaves the values stored and
// the mark untaken, and the journal follows.
TEST_F(JournalTest, TheLineIsWrittenBeforeTheRecompression) {
  std::string seen;
  bool fail = false;
  form_ = std::make_unique<TForm1>(dialogs_, day_.ProgramPath(),
                                   [&](const std::string&, const TCnfData&, Dialogs&) -> bool {
                                     seen = FileBytes(JournalPath());
                                     if (fail) throw FileError("2612130010.png", "Disk quota exceeded");
                                     return true;
                                   });
  Store("7");
  EXPECT_EQ(seen, "E-,2612130000.png,2026/12/13 00:00,7,,,10,\r\n");
  fail = true;
  form_->findChild<QCheckBox*>("Mark")->setChecked(true);
  Store("8");
  EXPECT_EQ(LogText(), "error: 2612130010.png: Disk quota exceeded\n");
  EXPECT_EQ(FileBytes(JournalPath()),
            "E-,2612130000.png,2026/12/13 00:00,7,,,10,\r\n"
            "EM,2612130010.png,2026/12/13 00:10,8,,,10,\r\n"
            "E-,2612130010.png,2026/12/13 00:10,8,,,10,\r\n");
  EXPECT_FALSE(form_->Table().GetRecord("2612130010.png").Marked);
}

// Cancel keeps the window and the journal; a save under another name is no
// save of the image directory's data file and leaves the journal.
TEST_F(JournalTest, CancelAndASaveElsewhereKeepTheJournal) {
  testing::TempDir elsewhere;
  TForm1& form = Start();
  Store("2");
  form.SaveDataFileInto(elsewhere.Path().string(), false);
  EXPECT_TRUE(FileExists(JournalPath()));
  dialogs_.Script(Answer::Cancel);
  form.close();
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(FileExists(JournalPath()));
}

// A change of directory: the journal of the directory left goes with its
// table (saved, or left by the observer's No), and the new directory's
// journal is offered after its data file.
TEST_F(JournalTest, AChangeOfDirectoryOffersTheNewDirectorysJournal) {
  for (const Answer save : {Answer::Yes, Answer::No}) {
    SmallDay other(2);
    const std::string otherJournal = other.Path(JournalFileName);
    PutFile(otherJournal, "EM,2612130010.png,2026/12/13 00:10,6,0,0,10,\r\n");
    QFile::remove(day_.Path("veltdata.csv").c_str());
    dialogs_.Clear();
    TForm1& form = Start();
    Store("3");
    ASSERT_TRUE(FileExists(JournalPath()));
    form.ChooseDirectory = [&](std::string& dir) {
      dir = other.dir.path().toStdString();
      return true;
    };
    dialogs_.Script({save, Answer::Yes});
    form.findChild<QAction*>("N01")->trigger();
    EXPECT_EQ(LogText(),
              "yesno: エコーデータをファイルに保存しますか？\n"
              "yesno: 前回保存されていない入力が 1 件あります。復元しますか？\n");
    EXPECT_FALSE(FileExists(JournalPath()));
    EXPECT_EQ(FileExists(day_.Path("veltdata.csv")), save == Answer::Yes);
    EXPECT_EQ(form.Table().GetRecord("2612130010.png").EchoCount, "6");
    EXPECT_TRUE(form.Table().GetRecord("2612130010.png").Marked);
    Store("1");  // the first image of the new directory
    EXPECT_EQ(ReadJournal(otherJournal).Entries.size(), 2u);
    form_->hide();
    form_.reset();
  }
}

// A directory the observer may not write: one report, and the tally goes on.
TEST_F(JournalTest, AReadOnlyDirectoryIsReportedOnce) {
  for (const std::string& name : day_.names) ::chmod(day_.Path(name.c_str()).c_str(), 0644);
  ::chmod(Dir().c_str(), 0555);
  TallyChild child(Dir(), {"--as-nobody", "3|0||10||", "4|0||10||", "5|0||10||"});
  child.Kill();
  ::chmod(Dir().c_str(), 0700);
  EXPECT_EQ(child.Output(),
            "error: 復元用の記録を書き込めません。保存するまで、入力はメモリの中だけにあります。\r" + JournalPath() +
                ": Permission denied\n"
                "data: 2612130000.png,2026/12/13 00:00,3,0,,10,\n"
                "data: 2612130010.png,2026/12/13 00:10,4,0,,10,\n"
                "data: 2612130020.png,2026/12/13 00:20,5,0,,10,\n"
                "stored\n");
}

}  // namespace
}  // namespace velt
