// The directory chooser over a small tree of directories on two made-up
// volumes: where it opens, the chained lists, OK and Cancel, a volume change,
// directories without images or without access, and a large directory that
// is listed without holding up the window.
#include "ui/dir_form.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include "ui/file_list.h"

// Names in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace velt {
namespace {

void Touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

class DirFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    previousDir_ = QDir::currentPath();
    root_ = QDir(tmp_.path()).canonicalPath();
    QDir top(root_);
    for (const char* dir : {"volA/night1", "volA/night2", "volA/empty", "volB/day/sub", "volB/other"})
      ASSERT_TRUE(top.mkpath(dir));
    for (const char* file : {"volA/night1/2612010010.png", "volA/night1/2612010000.PNG", "volA/night1/notes.txt",
                             "volA/night2/2612020000.png", "volB/day/A.Png"})
      Touch(Path(file));
    form_ = std::make_unique<TDirForm>(nullptr, [this] { return volumes_; });
  }
  void TearDown() override {
    form_.reset();
    QDir::setCurrent(previousDir_);
  }

  QString Path(const QString& relative) const { return root_ + "/" + relative; }
  std::string StdPath(const QString& relative) const { return Path(relative).toStdString(); }

  // Waits until the file list holds the listing of the directory shown.
  void WaitListed() {
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form_->Listing(); }, 10000)) << "the listing never arrived";
  }
  QStringList Listed() {
    WaitListed();
    return form_->FileNames();
  }
  QLabel* Label2() const { return form_->findChild<QLabel*>("Label2"); }
  QComboBox* Drives() const { return form_->findChild<QComboBox*>("DriveComboBox1"); }
  QTreeView* Tree() const { return form_->findChild<QTreeView*>("DirectoryListBox1"); }

  // Runs Execute with `act` done inside its modal loop.
  bool ExecuteWith(std::string& out, std::function<void()> act) {
    QTimer::singleShot(0, form_.get(), [this, act] {
      WaitListed();
      act();
    });
    return form_->Execute(out);
  }

  QTemporaryDir tmp_;
  QString previousDir_;
  QString root_;
  std::vector<Volume> volumes_{{"/", "/"}};
  std::unique_ptr<TDirForm> form_;
};

TEST_F(DirFormTest, OpensAtTheImageDirectoryWithItsPngFilesInAnyCase) {
  volumes_.push_back({StdPath("volA"), "volA"});
  volumes_.push_back({StdPath("volB"), "volB"});
  ASSERT_TRUE(QDir::setCurrent(Path("volA/night1")));
  form_->FormCreate(QDir::currentPath());
  EXPECT_EQ(form_->ListDirectory(), Path("volA/night1"));
  EXPECT_EQ(Drives()->currentIndex(), 1) << "the volume that holds the directory";
  EXPECT_EQ(Tree()->currentIndex().data(TDirForm::PathRole).toString(), Path("volA/night1"));
  EXPECT_EQ(Listed(), QStringList({"2612010000.PNG", "2612010010.png"}));
  EXPECT_EQ(Label2()->toolTip(), Path("volA/night1"));
}

TEST_F(DirFormTest, OkKeepsTheDirectoryForTheRunAndCancelChangesNothing) {
  ASSERT_TRUE(QDir::setCurrent(Path("volA/night1")));
  std::string out = "untouched";
  // Nothing confirmed yet: Cancel hands out the (empty) kept directory.
  EXPECT_FALSE(ExecuteWith(out, [this] { QTest::keyClick(form_.get(), Qt::Key_Escape); }));
  EXPECT_EQ(out, "");

  EXPECT_TRUE(ExecuteWith(out, [this] {
    form_->ShowDirectory(Path("volA/night2"));
    form_->findChild<QPushButton*>("Button1")->click();
  }));
  EXPECT_EQ(out, StdPath("volA/night2"));

  // Moved elsewhere, then Cancel: the kept directory is still the one of OK,
  // and the process's directory never changed.
  EXPECT_FALSE(ExecuteWith(out, [this] {
    form_->ShowDirectory(Path("volB/day"));
    form_->findChild<QPushButton*>("Button2")->click();
  }));
  EXPECT_EQ(out, StdPath("volA/night2"));
  EXPECT_EQ(QDir::currentPath(), Path("volA/night1"));
}

TEST_F(DirFormTest, ReturnConfirmsTheDirectoryOfTheTree) {
  ASSERT_TRUE(QDir::setCurrent(Path("volB/day")));
  std::string out;
  EXPECT_TRUE(ExecuteWith(out, [this] { QTest::keyClick(Tree(), Qt::Key_Return); }));
  EXPECT_EQ(out, StdPath("volB/day"));
}

TEST_F(DirFormTest, TheRootKeepsItsSeparatorOtherDirectoriesHaveNone) {
  form_->FormCreate(Path("volA/night1/"));
  EXPECT_EQ(form_->ListDirectory(), Path("volA/night1"));
  form_->ShowDirectory("/");
  EXPECT_EQ(form_->ListDirectory(), "/");
  form_->Button1Click();
  EXPECT_EQ(form_->KeptDirectory(), "/");
}

TEST_F(DirFormTest, ChoosingADirectoryInTheTreeListsItsFiles) {
  volumes_.push_back({StdPath("volA"), "volA"});
  form_->FormCreate(Path("volA/night1"));
  Listed();
  // The tree reads its directories in the background; once volA's are
  // there, Down moves from night1 to night2.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form_->ReadingTree(); }, 10000));
  const QModelIndex volA = Tree()->currentIndex().parent();
  ASSERT_EQ(volA.data(TDirForm::PathRole).toString(), Path("volA"));
  ASSERT_EQ(Tree()->model()->rowCount(volA), 3);
  Tree()->setFocus();
  QTest::keyClick(Tree(), Qt::Key_Down);
  EXPECT_EQ(form_->ListDirectory(), Path("volA/night2"));
  EXPECT_EQ(Listed(), QStringList({"2612020000.png"}));
  EXPECT_EQ(Label2()->toolTip(), Path("volA/night2"));
}

TEST_F(DirFormTest, AVolumeChangeMovesToWhereTheUserWasOnIt) {
  volumes_.push_back({StdPath("volA"), "volA"});
  volumes_.push_back({StdPath("volB"), "volB"});
  form_->FormCreate(Path("volA/night1"));
  Listed();

  // First visit of volB: its top.
  Drives()->setFocus();
  QTest::keyClick(Drives(), Qt::Key_Down);
  EXPECT_EQ(Drives()->currentIndex(), 2);
  EXPECT_EQ(form_->ListDirectory(), Path("volB"));
  EXPECT_TRUE(Listed().isEmpty());

  form_->ShowDirectory(Path("volB/day"));
  EXPECT_EQ(Listed(), QStringList({"A.Png"}));
  // Back to volA: where the user was there; and again to volB: volB/day.
  QTest::keyClick(Drives(), Qt::Key_Up);
  EXPECT_EQ(form_->ListDirectory(), Path("volA/night1"));
  QTest::keyClick(Drives(), Qt::Key_Down);
  EXPECT_EQ(form_->ListDirectory(), Path("volB/day"));
  // The tree shows only the chosen volume at its top.
  ASSERT_EQ(Tree()->model()->rowCount(), 1);
  EXPECT_EQ(Tree()->model()->index(0, 0).data(TDirForm::PathRole).toString(), Path("volB"));
}

TEST_F(DirFormTest, DirectoriesWithoutImagesOrWithoutAccessListNothing) {
  form_->FormCreate(Path("volA/empty"));
  EXPECT_TRUE(Listed().isEmpty());
  form_->Button1Click();
  EXPECT_EQ(form_->KeptDirectory(), StdPath("volA/empty")) << "a directory without images may be chosen";

  // Gone while the dialog is open: an empty list, no error.
  form_->ShowDirectory(Path("volB/other"));
  ASSERT_TRUE(QDir(Path("volB/other")).removeRecursively());
  EXPECT_TRUE(ListPngFiles(Path("volB/other")).isEmpty());
  EXPECT_TRUE(ListPngFiles(Path("volA/night1/notes.txt")).isEmpty());
}

TEST_F(DirFormTest, ListingSkipsHiddenFilesAndDirectoriesAndFollowsLinks) {
  const QString dir = Path("volA/night1");
  Touch(dir + "/.hidden.png");
  ASSERT_TRUE(QDir(dir).mkdir("folder.png"));
  ASSERT_TRUE(QFile::link(dir + "/2612010010.png", dir + "/link.png"));
  ASSERT_TRUE(QFile::link(dir + "/missing.png", dir + "/broken.png"));
  Touch(dir + "/b.png");
  Touch(dir + "/B.png");
  Touch(dir + "/a.pngx");
  EXPECT_EQ(ListPngFiles(dir), QStringList({"2612010000.PNG", "2612010010.png", "B.png", "b.png", "link.png"}));
  std::stop_source stopped;
  stopped.request_stop();
  EXPECT_TRUE(ListPngFiles(dir, stopped.get_token()).isEmpty());
}

TEST_F(DirFormTest, ALargeDirectoryIsListedWithoutHoldingUpTheWindow) {
  constexpr int count = 5000;
  const QString big = Path("big");
  ASSERT_TRUE(QDir().mkpath(big));
  for (int i = count - 1; i >= 0; --i) Touch(big + QString("/26%1.png").arg(i, 8, 10, QLatin1Char('0')));
  form_->FormCreate(Path("volA/night1"));
  Listed();

  form_->ShowDirectory(big);
  // Back in the event loop at once: the names arrive later, from the worker.
  EXPECT_TRUE(form_->Listing());
  EXPECT_TRUE(form_->FileNames().isEmpty());
  EXPECT_EQ(form_->ListDirectory(), big);
  const QStringList names = Listed();
  ASSERT_EQ(names.size(), count);
  EXPECT_EQ(names.front(), "2600000000.png");
  EXPECT_EQ(names.back(), QString("26%1.png").arg(count - 1, 8, 10, QLatin1Char('0')));

  // Leaving a directory before its names arrive: they never replace the
  // next directory's.
  form_->ShowDirectory(Path("volA/night2"));
  form_->ShowDirectory(big);
  form_->ShowDirectory(Path("volA/night2"));
  EXPECT_EQ(Listed(), QStringList({"2612020000.png"}));
  QTest::qWait(50);
  EXPECT_EQ(form_->FileNames(), QStringList({"2612020000.png"}));
}

}  // namespace
}  // namespace velt
