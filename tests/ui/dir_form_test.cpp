// The directory chooser over a small tree of directories on two made-up
// volumes: where it opens, the chained lists, OK and Cancel, a volume change,
// directories without images or without access, and a large directory that
// is listed without holding up the window.
#include "ui/dir_form.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/cp932.h"


// Names in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace velt {
namespace {

void Touch(const std::string& path) {
  std::ofstream file(path);
  ASSERT_TRUE(file.good()) << path;
}

class DirFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.isValid());
    previousDir_ = QDir::currentPath();
    root_ = QDir(tmp_.path()).canonicalPath().toStdString();
    for (const char* dir : {"volA/night1", "volA/night2", "volA/empty", "volB/day/sub", "volB/other"})
      std::filesystem::create_directories(Path(dir));
    for (const char* file : {"volA/night1/2612010010.png", "volA/night1/2612010000.PNG", "volA/night1/notes.txt",
                             "volA/night2/2612020000.png", "volB/day/A.Png"})
      Touch(Path(file));
    form_ = std::make_unique<TDirForm>(nullptr, [this] { return volumes_; });
  }
  void TearDown() override {
    form_.reset();
    QDir::setCurrent(previousDir_);
    // QDir cannot name a directory whose name is no UTF-8.
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }

  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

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
  std::string root_;
  std::vector<Volume> volumes_{{"/", "/"}};
  std::unique_ptr<TDirForm> form_;
};

TEST_F(DirFormTest, OpensAtTheImageDirectoryWithItsPngFilesInAnyCase) {
  volumes_.push_back({Path("volA"), "volA"});
  volumes_.push_back({Path("volB"), "volB"});
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Path("volA/night1"))));
  form_->FormCreate(std::filesystem::current_path().string());
  EXPECT_EQ(form_->ListDirectory(), Path("volA/night1"));
  EXPECT_EQ(Drives()->currentIndex(), 1) << "the volume that holds the directory";
  EXPECT_EQ(Tree()->currentIndex().data(TDirForm::PathRole).toByteArray().toStdString(), Path("volA/night1"));
  EXPECT_EQ(Listed(), QStringList({"2612010000.PNG", "2612010010.png"}));
  EXPECT_EQ(Label2()->toolTip().toStdString(), Path("volA/night1"));
}

TEST_F(DirFormTest, OkKeepsTheDirectoryForTheRunAndCancelChangesNothing) {
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Path("volA/night1"))));
  std::string out = "untouched";
  // Nothing confirmed yet: Cancel hands out the (empty) kept directory.
  EXPECT_FALSE(ExecuteWith(out, [this] { QTest::keyClick(form_.get(), Qt::Key_Escape); }));
  EXPECT_EQ(out, "");

  EXPECT_TRUE(ExecuteWith(out, [this] {
    form_->ShowDirectory(Path("volA/night2"));
    form_->findChild<QPushButton*>("Button1")->click();
  }));
  EXPECT_EQ(out, Path("volA/night2"));

  // Moved elsewhere, then Cancel: the kept directory is still the one of OK,
  // and the process's directory never changed.
  EXPECT_FALSE(ExecuteWith(out, [this] {
    form_->ShowDirectory(Path("volB/day"));
    form_->findChild<QPushButton*>("Button2")->click();
  }));
  EXPECT_EQ(out, Path("volA/night2"));
  EXPECT_EQ(std::filesystem::current_path().string(), Path("volA/night1"));
}

TEST_F(DirFormTest, ReturnConfirmsTheDirectoryOfTheTree) {
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Path("volB/day"))));
  std::string out;
  EXPECT_TRUE(ExecuteWith(out, [this] { QTest::keyClick(Tree(), Qt::Key_Return); }));
  EXPECT_EQ(out, Path("volB/day"));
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
  volumes_.push_back({Path("volA"), "volA"});
  form_->FormCreate(Path("volA/night1"));
  Listed();
  // The tree reads its directories in the background; once volA's are
  // there, Down moves from night1 to night2.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form_->ReadingTree(); }, 10000));
  const QModelIndex volA = Tree()->currentIndex().parent();
  ASSERT_EQ(volA.data(TDirForm::PathRole).toByteArray().toStdString(), Path("volA"));
  ASSERT_EQ(Tree()->model()->rowCount(volA), 3);
  Tree()->setFocus();
  QTest::keyClick(Tree(), Qt::Key_Down);
  EXPECT_EQ(form_->ListDirectory(), Path("volA/night2"));
  EXPECT_EQ(Listed(), QStringList({"2612020000.png"}));
  EXPECT_EQ(Label2()->toolTip().toStdString(), Path("volA/night2"));
}

TEST_F(DirFormTest, AVolumeChangeMovesToWhereTheUserWasOnIt) {
  volumes_.push_back({Path("volA"), "volA"});
  volumes_.push_back({Path("volB"), "volB"});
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
  EXPECT_EQ(Tree()->model()->index(0, 0).data(TDirForm::PathRole).toByteArray().toStdString(), Path("volB"));
}

TEST_F(DirFormTest, DirectoriesWithoutImagesOrWithoutAccessListNothing) {
  form_->FormCreate(Path("volA/empty"));
  EXPECT_TRUE(Listed().isEmpty());
  form_->Button1Click();
  EXPECT_EQ(form_->KeptDirectory(), Path("volA/empty")) << "a directory without images may be chosen";

  // Gone after the tree showed it: choosing it in the tree lists nothing,
  // without an error.
  form_->ShowDirectory(Path("volA/night1"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form_->ReadingTree(); }, 10000));
  const QModelIndex volA = Tree()->currentIndex().parent();
  QModelIndex gone;
  for (int row = 0; row < Tree()->model()->rowCount(volA); ++row) {
    const QModelIndex i = Tree()->model()->index(row, 0, volA);
    if (i.data(TDirForm::PathRole).toByteArray().toStdString() == Path("volA/night2")) gone = i;
  }
  ASSERT_TRUE(gone.isValid());
  std::filesystem::remove_all(Path("volA/night2"));
  Tree()->setCurrentIndex(gone);
  EXPECT_EQ(form_->ListDirectory(), Path("volA/night2"));
  EXPECT_TRUE(Listed().isEmpty());
}

TEST_F(DirFormTest, NamesKeepTheirBytesAndShowAsText) {
  // A night copied from a Windows machine: cp932 names, no UTF-8.
  const std::string night = Path("volA/\x93\xfa\x96\x7b");  // 日本
  std::filesystem::create_directories(night);
  Touch(night + "/\x8a\xcf\x91\xaa.png");  // 観測.png
  Touch(night + "/2612010000.png");
  form_->FormCreate(night);
  EXPECT_EQ(form_->ListDirectory(), night);
  EXPECT_EQ(Listed(), QStringList({"2612010000.png", "観測.png"}));
  EXPECT_EQ(Label2()->toolTip().toStdString(), ShownName(night));
  EXPECT_EQ(Tree()->currentIndex().data().toString(), "日本");
  std::string out;
  QTimer::singleShot(0, form_.get(), [this] { form_->findChild<QPushButton*>("Button1")->click(); });
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(Path("volA"))));
  ASSERT_EQ(::chdir(night.c_str()), 0);
  EXPECT_TRUE(form_->Execute(out));
  EXPECT_EQ(out, night) << "the directory is handed out as its bytes";
}

TEST_F(DirFormTest, ALargeDirectoryIsListedWithoutHoldingUpTheWindow) {
  constexpr int count = 5000;
  const std::string big = Path("big");
  std::filesystem::create_directories(big);
  for (int i = count - 1; i >= 0; --i)
    Touch(big + QString("/26%1.png").arg(i, 8, 10, QLatin1Char('0')).toStdString());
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
