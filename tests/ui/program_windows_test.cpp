// The main window with the program's other windows joined to its menu, as
// the program makes them: every menu item opens its window or does its
// command, in both languages, and the image directory changes through the
// directory chooser and through the settings dialog as an observer does it.
#include "app/viewer/program_windows.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "core/directory_listing.h"
#include "core/text_file.h"
#include "settings/settings.h"
#include "tests/ui/two_nights.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

// Notes that a widget of the given name was shown.
struct ShowSpy : QObject {
  explicit ShowSpy(const char* name) : name(name) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->objectName() == name) shown = true;
    return false;
  }
  QString name;
  bool shown = false;
};

class ProgramWindowsTest : public ::testing::TestWithParam<int>, protected TwoNights {
protected:
  void SetUp() override {
    MakeNights(1);
    WriteSettings(GetParam());
    form_ = std::make_unique<TForm1>(dialogs_, ProgramPath());
    windows_ = std::make_unique<ProgramWindows>(*form_, dialogs_);
  }
  void TearDown() override {
    windows_.reset();
    if (form_) {
      form_->hide();
      form_.reset();
    }
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u) << "a scripted question was never asked";
    QDir::setCurrent(previousDir_);
  }

  bool English() const { return GetParam() == 1; }

  QAction* Item(const char* name) {
    auto* action = form_->findChild<QAction*>(name);
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
  // Triggers the item; `inside` runs in the modal loop of the window it
  // opens, which it is given. Returns the object name of that window ("" for
  // none).
  std::string TriggerModal(const char* item, std::function<void(QWidget*)> inside = {}) {
    std::string seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal || !seen.empty()) return;
      seen = modal->objectName().toStdString();
      if (inside) {
        inside(modal);
      } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
      }
    });
    poll.start();
    QAction* action = Item(item);
    EXPECT_TRUE(action->isEnabled()) << item;
    action->trigger();
    return seen;
  }
  bool InDirectory(const char* dir) { return SameDirectory(".", Path(dir)); }

  ScriptedDialogs dialogs_;
  std::unique_ptr<TForm1> form_;
  std::unique_ptr<ProgramWindows> windows_;
};

TEST_P(ProgramWindowsTest, EveryItemOpensItsWindowOrDoesItsCommand) {
  // View and Help: the modal windows, then the graph and the hourly counts,
  // which stay open beside the main window.
  const std::pair<const char*, const char*> modal[] = {
      {"N11", "ViewCSV"}, {"N12", "ViewCSV"}, {"Help2", "HelpForm"}, {"About1", "AboutBox"},
      {"N01", "DirForm"}, {"N21", "ConfigForm"}, {"N03", "SaveDialog1"},
  };
  for (const auto& [item, window] : modal) EXPECT_EQ(TriggerModal(item), window) << item;
  EXPECT_TRUE(InDirectory("a"));
  EXPECT_TRUE(dialogs_.Log().empty());

  for (const auto& [item, window] : {std::pair{"N13", "GrafForm"}, std::pair{"N14", "HourForm"}}) {
    Item(item)->trigger();
    auto* shown = form_->findChild<QWidget*>(window);
    ASSERT_NE(shown, nullptr) << item;
    EXPECT_TRUE(shown->isVisible()) << item;
    shown->close();
  }

  // File: the file-size report, told in the language.
  Item("N04")->trigger();
  EXPECT_TRUE(fs::exists(Path("a", "filesize.csv")));
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].text, English() ? "File size Data saved to filesize.csv."
                                              : "ファイルサイズのデータを filesize.csv に保存しました。");

  // Recompression of every listed image: the window runs to its end itself.
  const auto sizeBefore = fs::file_size(Path("a", "2612132300.png"));
  // A batch of two small files may end before any timer runs: the window's
  // showing is seen as it happens.
  ShowSpy pngForm("PNGForm");
  qApp->installEventFilter(&pngForm);
  Item("N05")->trigger();
  qApp->removeEventFilter(&pngForm);
  EXPECT_TRUE(pngForm.shown);
  EXPECT_LE(fs::file_size(Path("a", "2612132300.png")), sizeBefore);

  // Settings: saved beside the program.
  fs::remove(Path("a", "veltview.ini"));
  Item("N22")->trigger();
  EXPECT_EQ(fs::file_size(Path("a", "veltview.ini")), 1052u);

  // Save, then save and exit, which asks nothing.
  dialogs_.Clear();
  form_->findChild<QLineEdit*>("EchoEcho")->setText("5");
  form_->NextImage();
  Item("N02")->trigger();
  EXPECT_TRUE(fs::exists(Path("a", "veltdata.csv")));
  EXPECT_TRUE(dialogs_.Log().empty());
  Item("N06")->trigger();
  EXPECT_TRUE(dialogs_.Log().empty());
  EXPECT_FALSE(form_->isVisible());
}

TEST_P(ProgramWindowsTest, ExitAsksTheCloseQuestion) {
  form_->findChild<QLineEdit*>("EchoEcho")->setText("5");
  form_->NextImage();
  dialogs_.Script(Answer::Cancel);
  Item("Exit1")->trigger();
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].text, English() ? "Want to Save veltdata.csv ?" : "エコーデータをファイルに保存しますか？");
  EXPECT_TRUE(form_->isVisible());
}

// The observer picks the second directory of the night in the chooser, and
// later goes back through the settings dialog: the tally of each directory
// lands in its own data file.
TEST_P(ProgramWindowsTest, ChangingDirectoryThroughTheChooserAndTheSettingsDialog) {
  form_->findChild<QLineEdit*>("EchoEcho")->setText("3");
  form_->NextImage();

  dialogs_.Script(Answer::Yes);  // save a's tally
  const std::string chooser = TriggerModal("N01", [this](QWidget* modal) {
    windows_->DirForm().ShowDirectory(Path("b"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !windows_->DirForm().Listing(); }, 10000));
    modal->findChild<QPushButton*>("Button1")->click();
  });
  EXPECT_EQ(chooser, "DirForm");
  EXPECT_TRUE(InDirectory("b"));
  EXPECT_EQ(ReadFileBytes(Path("a", "veltdata.csv")), "2612132300.png,2026/12/13 23:00,3,0,0,10,\r\n");
  EXPECT_EQ(form_->Settings().DataDir, Path("b"));
  EXPECT_EQ(form_->findChild<QLineEdit*>("echoF")->text(), "2612140000.png");

  form_->findChild<QLineEdit*>("EchoEcho")->setText("7");
  form_->findChild<QLineEdit*>("EchoMemo")->setText("NS");
  form_->NextImage();  // the last image: stored, and it stays
  dialogs_.Script({Answer::Yes, Answer::No});  // save b's tally; do not read a's file
  const std::string settings = TriggerModal("N21", [this](QWidget* modal) {
    modal->findChild<QLineEdit*>("DirName")->setText(QString::fromStdString(Path("a")));
    modal->findChild<QPushButton*>("Button4")->click();  // apply
  });
  EXPECT_EQ(settings, "ConfigForm");
  EXPECT_TRUE(InDirectory("a"));
  EXPECT_EQ(ReadFileBytes(Path("b", "veltdata.csv")), "2612140000.png,2026/12/14 00:00,7,0,0,10,NS\r\n");
  EXPECT_EQ(ReadFileBytes(Path("a", "veltdata.csv")), "2612132300.png,2026/12/13 23:00,3,0,0,10,\r\n");
  EXPECT_FALSE(form_->Table().IsModified());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, ProgramWindowsTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 1 ? std::string("English") : std::string("Japanese");
                         });

}  // namespace
}  // namespace velt
