// The text viewer: what it lists for each kind, the window, and "V" in the
// main window, which shows what is stored and not what is still being typed.
#include "ui/view_csv.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "ui/form1.h"
#include "small_day.h"

namespace velt {
namespace {

using Lines = std::vector<std::string>;

// A table out of time order: the data file brought the 00:20 image (with a
// Japanese memo in the file's cp932), the listing added 00:00 to 00:20, and
// 00:10 was tallied.
EchoTable MixedTable() {
  EchoTable table;
  table.InitTable(ClockRefOf(2026, 12));
  table.StoreFromFile("2612010020.png", "3", "1", "", "10", Utf8ToCp932("流星,IF"));
  table.AddFiles({"2612010000.png", "2612010010.png", "2612010020.png"});
  table.CommitRecord("2612010010.png", "1", "", "9", "", "", false);
  return table;
}

TEST(ViewLines, EachKindListsItsRecordsInTableOrder) {
  EchoTable fresh;
  fresh.InitTable(ClockRefOf(2026, 12));
  fresh.AddFiles({"2612010000.png", "2612010010.png"});

  EchoTable marked = MixedTable();
  marked.SetMarked("2612010020.png");
  marked.SetMarked("2612010000.png");

  const struct {
    const char* what;
    const EchoTable& table;
    ViewKind kind;
    Lines lines;
  } cases[] = {
      {"no record with data: nothing", fresh, ViewKind::EchoData, {}},
      {"no mark: nothing", fresh, ViewKind::MarkList, {}},
      {"data lines in table order, empty counts empty, the memo as typed", MixedTable(), ViewKind::EchoData,
       {"2612010020.png,2026/12/01 00:20,3,1,,10,流星,IF", "2612010010.png,2026/12/01 00:10,1,,,9,"}},
      {"marked names in table order", marked, ViewKind::MarkList, {"2612010020.png", "2612010000.png"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ViewLines(c.table, c.kind), c.lines) << c.what;

  EXPECT_EQ(ViewCaption(ViewKind::EchoData), "エコーデータの表示");
  EXPECT_EQ(ViewCaption(ViewKind::MarkList), "マークファイルの一覧");
}

TEST(TViewCSV, ShowsTheLinesInAFixedWindowAndTakesNothingBack) {
  const EchoTable table = MixedTable();
  TViewCSV viewer(ViewKind::EchoData, table);
  EXPECT_EQ(viewer.windowTitle(), "エコーデータの表示");
  EXPECT_EQ(viewer.size(), QSize(373, 353));
  EXPECT_EQ(viewer.minimumSize(), viewer.maximumSize());
  auto* memo = viewer.findChild<QPlainTextEdit*>("Memo1");
  auto* ok = viewer.findChild<QPushButton*>("BitBtn1");
  ASSERT_NE(memo, nullptr);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(memo->geometry(), QRect(0, 0, 373, 297));
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(ok->geometry(), QRect(149, 312, 75, 25));
  EXPECT_EQ(memo->toPlainText(),
            "2612010020.png,2026/12/01 00:20,3,1,,10,流星,IF\n2612010010.png,2026/12/01 00:10,1,,,9,");

  // The text can be edited; the table does not see it.
  EXPECT_FALSE(memo->isReadOnly());
  memo->setPlainText("edited");
  EXPECT_EQ(ViewLines(table, ViewKind::EchoData).size(), 2u);

  TViewCSV marks(ViewKind::MarkList, table);
  EXPECT_EQ(marks.windowTitle(), "マークファイルの一覧");
  EXPECT_EQ(marks.findChild<QPlainTextEdit*>("Memo1")->toPlainText(), "");
}

// Opens a viewer with `open`; `look` sees it while it is shown modally, then
// `close` ends it.
void WhileShown(const std::function<void()>& open, const std::function<void(TViewCSV&)>& look,
                const std::function<void(TViewCSV&)>& close) {
  QObject context;  // a viewer that never opens leaves no timer behind
  bool seen = false;
  QTimer::singleShot(0, &context, [&] {
    auto* viewer = qobject_cast<TViewCSV*>(QApplication::activeModalWidget());
    if (!viewer) return;
    seen = true;
    look(*viewer);
    close(*viewer);
  });
  open();
  EXPECT_TRUE(seen) << "no viewer was shown";
}

TEST(TViewCSV, ExecuteShowsTheViewerModallyAndTellsHowItWasClosed) {
  const EchoTable table = MixedTable();
  const struct {
    const char* what;
    std::function<void(TViewCSV&)> close;
    bool result;
  } cases[] = {
      {"OK", [](TViewCSV& v) { QTest::mouseClick(v.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton); }, true},
      {"Return", [](TViewCSV& v) { QTest::keyClick(&v, Qt::Key_Return); }, true},
      {"Esc", [](TViewCSV& v) { QTest::keyClick(&v, Qt::Key_Escape); }, false},
  };
  for (const auto& c : cases) {
    bool result = !c.result;
    WhileShown([&] { result = TViewCSV::Execute(ViewKind::MarkList, table); },
               [](TViewCSV& v) { EXPECT_TRUE(v.isModal()); }, c.close);
    EXPECT_EQ(result, c.result) << c.what;
  }
}

TEST(TViewCSVInTheMainWindow, VShowsTheStoredValuesNotTheTypedOnes) {
  const SmallDay day(3);
  ScriptedDialogs dialogs;
  {
    TForm1 form(dialogs, day.ProgramPath());
    form.ShowEchoData = [&form] { TViewCSV::Execute(ViewKind::EchoData, form.Table(), &form); };
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    auto* echo = form.findChild<QLineEdit*>("EchoEcho");
    auto* time = form.findChild<QLineEdit*>("EchoTime");

    QString shown = "not shown";
    auto look = [&](TViewCSV& v) { shown = v.findChild<QPlainTextEdit*>("Memo1")->toPlainText(); };
    auto ok = [](TViewCSV& v) { QTest::mouseClick(v.findChild<QPushButton*>("BitBtn1"), Qt::LeftButton); };
    WhileShown([&] { QTest::keyClick(echo, 'v'); }, look, ok);
    EXPECT_EQ(shown, "");  // nothing stored yet

    QTest::keyClick(echo, '4');
    QTest::keyClick(echo, Qt::Key_Return);  // stored; the next image
    QTest::keyClick(echo, '2');             // typed, not stored
    WhileShown([&] { QTest::keyClick(time, 'V'); }, look, ok);
    EXPECT_EQ(shown.toStdString(), day.names[0] + ",2026/12/13 00:00,4,,,10,");
    EXPECT_EQ(echo->text(), "2");  // still there to be stored
    EXPECT_EQ(time->text(), "10");
    EXPECT_TRUE(QTest::qWaitFor([&form] { return QApplication::activeWindow() == &form; }));
    EXPECT_TRUE(dialogs.Log().empty());
    form.hide();
  }
}

}  // namespace
}  // namespace velt
