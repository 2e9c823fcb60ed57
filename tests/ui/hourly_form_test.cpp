// The hourly counts window: the chart's rules with plain values, then the
// window on a table of its own (the pixels of its chart, the month selector,
// the pointer, the two files), then the View menu of the main window.
#include "ui/hourly_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/text_file.h"
#include "ui/form1.h"
#include "small_day.h"

namespace velt {
namespace {

// --- The rules of the chart -----------------------------------------------

TEST(HourChartRules, CellsLieDaysAcrossAndHoursUpwards) {
  // Day 1 lies at the left and hour 23 at the top; the cell is one pixel smaller than ChartCell in
  // each direction, and that spare row and column are the grid line.
  EXPECT_EQ(CellRect(1, 23), QRect(ChartGridOrigin, ChartCell - QSize(1, 1)));
  EXPECT_EQ(CellRect(2, 23).left() - CellRect(1, 23).left(), ChartCell.width());
  // Hours grow upwards, so hour 1 lies one cell height above hour 0.
  EXPECT_EQ(CellRect(1, 0).top() - CellRect(1, 1).top(), ChartCell.height());  // hour 0 lowest
  // Every cell of a 31-day month, and the grid line after it, is found again.
  for (int day = 1; day <= 31; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      const QRect cell = CellRect(day, hour);
      // bottomRight() + (1, 1) is the grid pixel to the right of and below the cell, and CellAt
      // must still name this cell there, so each grid line belongs to the cell before it.
      for (QPoint at : {cell.topLeft(), cell.bottomRight(), cell.bottomRight() + QPoint(1, 1)}) {
        const std::optional<CellPlace> place = CellAt(at, 31);
        ASSERT_TRUE(place) << day << " " << hour;
        EXPECT_EQ(place->Day, day);
        EXPECT_EQ(place->Hour, hour);
      }
    }
  }
  // Outside the grid, and beyond the last day of a shorter month.
  EXPECT_FALSE(CellAt(CellRect(1, 23).topLeft() - QPoint(1, 0), 31));
  EXPECT_FALSE(CellAt(CellRect(1, 23).topLeft() - QPoint(0, 1), 31));
  EXPECT_FALSE(CellAt(CellRect(1, 0).bottomLeft() + QPoint(0, 2), 31));
  // The second argument is the month's day count, so day 29 of a 28-day month has no cell, though
  // it would be drawn in place for a longer month.
  EXPECT_FALSE(CellAt(CellRect(29, 5).center(), 28));
  EXPECT_TRUE(CellAt(CellRect(28, 5).center(), 28));
  // The legend stays right of the widest month.
  EXPECT_LT(CellRect(31, 0).right() + 1, ChartSize.width() - 60);
  EXPECT_LT(CellRect(1, 0).bottom() + 16, ChartSize.height());
}

// Each pair brackets a step edge: 4 lies in step 1 and 5 in step 2, so that edge is at 5; 0 has a
// step of its own, and everything from 500 up, even 100000, is step 12.
TEST(HourChartRules, TheFixedScaleGivesEachRateTheColourOfItsStep) {
  const struct {
    std::int64_t rate;
    std::size_t step;
  } cases[] = {{0, 0}, {1, 1}, {4, 1}, {5, 2}, {9, 2}, {10, 3}, {19, 3}, {20, 4}, {49, 5}, {50, 6},
               {99, 7}, {100, 8}, {199, 9}, {200, 10}, {299, 10}, {300, 11}, {499, 11}, {500, 12}, {100000, 12}};
  for (const auto& c : cases) EXPECT_EQ(RateColor(c.rate), RateScale[c.step].Color) << c.rate;
  // Every step its own colour, none of them the code cells' grey or white.
  for (std::size_t i = 0; i < RateScale.size(); ++i) {
    EXPECT_NE(RateScale[i].Color, CodeCellColor);
    EXPECT_NE(RateScale[i].Color, EmptyCellColor);
    for (std::size_t j = i + 1; j < RateScale.size(); ++j) EXPECT_NE(RateScale[i].Color, RateScale[j].Color);
  }
}

// Builds one hour of figures; the echo count equals the rate because the hour is a full 60
// minutes, while a coded hour gets rate -1 and only 20 minutes.
HourFigures Hour(int year, int month, int day, int hour, std::int64_t rate, std::string code = "") {
  HourFigures h;
  h.Start = CalendarTime(year, month, day, hour, 0);
  h.When = CalendarOf(h.Start);
  h.Echo = rate;
  h.Minutes = 60;
  h.Rate = rate;
  h.Code = std::move(code);
  // The comma expression sets both fields under the one condition.
  if (!h.Code.empty()) h.Rate = -1, h.Minutes = 20;
  return h;
}

TEST(HourChartRules, MonthsGridsAndTheFiguresUnderThePointer) {
  // The hours cross a month end and a year end, and January 2027 has no data.
  const std::vector<HourFigures> hours = {Hour(2026, 11, 30, 23, 12), Hour(2026, 12, 1, 0, 7),
                                          Hour(2026, 12, 14, 3, 0, "\x97\x8b"), Hour(2027, 2, 28, 5, 40)};
  // Only months holding data appear, in ascending order, so the empty January is skipped and not
  // filled in.
  EXPECT_EQ(MonthsWithData(hours), (std::vector<YearMonth>{{2026, 11}, {2026, 12}, {2027, 2}}));
  EXPECT_TRUE(MonthsWithData({}).empty());
  EXPECT_EQ(MonthName({2027, 2}), "2027/02");

  // Cell returns addresses inside `hours`, as the pointer comparisons show, so the vector must
  // outlive the grid built from it.
  const MonthGrid december = GridOf(hours, {2026, 12});
  EXPECT_EQ(december.Days, 31);
  EXPECT_EQ(december.Cell(1, 0), &hours[1]);
  EXPECT_EQ(december.Cell(14, 3), &hours[2]);
  int filled = 0;
  // The November and February hours fall outside December, leaving two filled cells.
  for (const HourFigures* cell : december.Cells) filled += cell != nullptr;
  EXPECT_EQ(filled, 2);
  EXPECT_EQ(GridOf(hours, {2027, 2}).Days, 28);
  EXPECT_EQ(GridOf(hours, {2027, 1}).Cell(1, 0), nullptr);

  HourFigures full = hours[1];
  full.LongEcho = 2;
  full.Other = 1;
  const std::vector<HourFigures> shown = {full, hours[2]};
  const MonthGrid grid = GridOf(shown, {2026, 12});
  // The third argument picks the language, 0 Japanese and 1 English; a coded hour shows its code
  // in place of a rate, and a cell with no figures shows only its date and hour.
  EXPECT_EQ(CellReadout(grid, {1, 0}, 0), "2026/12/01 00時  Echo 7  Long 2  Other 1  Time 60分  Rate 7/h");
  EXPECT_EQ(CellReadout(grid, {1, 0}, 1), "2026/12/01 00h  Echo 7  Long 2  Other 1  Time 60 min  Rate 7/h");
  EXPECT_EQ(CellReadout(grid, {14, 3}, 0), "2026/12/14 03時  Echo 0  Long 0  Other 0  Time 20分  コード 雷");
  EXPECT_EQ(CellReadout(grid, {31, 23}, 1), "2026/12/31 23h  no data");
}

// --- The window ------------------------------------------------------------

// The image of minute `minute` of 13 December 2026 (or another day).
std::string Name(int day, int hour, int minute, int month = 12) {
  char name[32];
  // Builds the year digits "26", then month, day, hour and minute, each as two digits, for example
  // Name(13, 3, 20) gives "2612130320.png"; the 32-byte buffer fits the 14 characters.
  std::snprintf(name, sizeof name, "26%02d%02d%02d%02d.png", month, day, hour, minute);
  return name;
}

class HourFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Every test starts from a table set to December 2026; the working directory is kept because
    // the file tests move into a temporary one.
    table_.InitTable(ClockRefOf(2026, 12));
    previousDir_ = QDir::currentPath();
  }
  void TearDown() override {
    // The form is destroyed first, so any question it asks while closing uses up its scripted
    // answer before the pending count is checked; the directory is restored last because the
    // temporary one may already be gone.
    form_.reset();
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
    QDir::setCurrent(previousDir_);
  }

  // Six slots of one hour with these echoes, 10 minutes each.
  void FullHour(int day, int hour, int echoes, int month = 12) {
    // Spreads `echoes` over six 10-minute slots: each slot gets echoes / 6, and the first echoes %
    // 6 slots get one more; 25 gives 5, 4, 4, 4, 4, 4, adding up to 25 over 60 minutes.
    for (int slot = 0; slot < 6; ++slot)
      table_.StoreFromFile(Name(day, hour, slot * 10, month), std::to_string(echoes / 6 + (slot < echoes % 6)), "0",
                           "0", "10", "");
  }
  THourForm& Form() {
    // Created on first use, so a test can fill the table and settings first; the form keeps
    // references to table_, cnf_ and dialogs_, which are declared before form_ and so outlive it.
    if (!form_) form_ = std::make_unique<THourForm>(table_, cnf_, dialogs_);
    return *form_;
  }
  template <typename T = QWidget>
  T* Child(const char* name) {
    // EXPECT instead of ASSERT: a missing child is reported and null is returned to the caller.
    T* child = Form().findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QString LabelText(const char* name) { return Child<QLabel>(name)->text(); }
  // A pixel of the cell away from its middle, where a code is written.
  QRgb CellCorner(int day, int hour) { return Form().Chart().pixel(CellRect(day, hour).topLeft() + QPoint(1, 1)); }
  int DarkPixels(QRect area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) dark += qGray(Form().Chart().pixel(x, y)) < 100;
    return dark;
  }
  void MovePointer(QPoint at) {
    QWidget* chart = Child("Chart");
    // A move with no button pressed, sent straight to the chart, the way a pointer passing over it
    // would arrive.
    QMouseEvent move(QEvent::MouseMove, at, chart->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
  }

  EchoTable table_;
  TCnfData cnf_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<THourForm> form_;
  QString previousDir_;
};

TEST_F(HourFormTest, ACellColouredByItsRateAndACellGreyWithItsCode) {
  // 25 echoes in a full hour give rate 25, step 4; the 340 echoes of the 14th give step 11.
  FullHour(13, 3, 25);
  // 20 minutes with IF in both memos: no rate, grey with "IF".
  table_.StoreFromFile(Name(13, 4, 0), "1", "0", "0", "10", "IF");
  table_.StoreFromFile(Name(13, 4, 10), "2", "0", "0", "10", "IF");
  FullHour(14, 0, 340);

  THourForm& form = Form();
  form.ShowHourly();
  ASSERT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), "時間別集計");
  EXPECT_EQ(form.Chart().size(), ChartSize);

  const QRect coloured = CellRect(13, 3);
  for (QPoint at : {coloured.topLeft(), coloured.center(), coloured.bottomRight()})
    EXPECT_EQ(form.Chart().pixel(at), RateColor(25)) << at.x() << "," << at.y();
  EXPECT_EQ(RateColor(25), RateScale[4].Color);
  EXPECT_EQ(CellCorner(14, 0), RateScale[11].Color);  // 340 per hour

  const QRect coded = CellRect(13, 4);
  EXPECT_EQ(CellCorner(13, 4), CodeCellColor);
  EXPECT_EQ(form.Chart().pixel(coded.bottomRight()), CodeCellColor);
  // Only the coded cell carries writing; the rate-coloured cell is plain fill.
  EXPECT_GT(DarkPixels(coded), 10) << "the code is written in the cell";
  EXPECT_EQ(DarkPixels(coloured), 0);

  // Hours without data are white, with the grid line between cells.
  EXPECT_EQ(CellCorner(13, 5), EmptyCellColor);
  EXPECT_EQ(CellCorner(31, 23), EmptyCellColor);
  EXPECT_EQ(form.Chart().pixel(coloured.bottomRight() + QPoint(1, 1)), ChartGridColor);
  // The legend: the scale's swatches beside the grid.
  EXPECT_TRUE(form.Chart().pixel(CellRect(31, 23).right() + 20, CellRect(31, 23).top() + 5) == RateScale.back().Color);
  EXPECT_FALSE(Child("MonthBox")->isVisible());
  // The 3 hours are the two full hours and the coded hour of only 20 minutes.
  EXPECT_EQ(LabelText("Label2"), "3 時間分のデータ");
  EXPECT_TRUE(dialogs_.Log().empty());
}

TEST_F(HourFormTest, TheMonthSelectorAppearsWithSeveralMonthsAndShowsTheLastFirst) {
  FullHour(30, 23, 12, 11);
  FullHour(1, 0, 60);
  FullHour(2, 5, 7);
  // These two records fall outside the tally and are counted in the status line, one for each
  // reason.
  table_.StoreFromFile("capture.png", "3", "0", "0", "10", "");  // no time stamp
  table_.StoreFromFile(Name(3, 1, 0), "x", "0", "0", "10", "");  // no number
  Form().ShowHourly();
  auto* box = Child<QComboBox>("MonthBox");
  ASSERT_TRUE(box->isVisible());
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(0), "2026/11");
  EXPECT_EQ(box->itemText(1), "2026/12");
  // The last month is selected and focused, so the arrow key below moves straight to the previous
  // month.
  EXPECT_EQ(box->currentIndex(), 1);
  EXPECT_EQ(Form().focusWidget(), box);
  EXPECT_EQ(Form().ShownMonth(), (YearMonth{2026, 12}));
  EXPECT_EQ(CellCorner(1, 0), RateColor(60));
  EXPECT_EQ(LabelText("Label2"), "3 時間分のデータ  タイムスタンプのない 1 件は集計外  数値でない値の 1 件は集計外");

  QTest::keyClick(box, Qt::Key_Up);
  EXPECT_EQ(Form().ShownMonth(), (YearMonth{2026, 11}));
  EXPECT_EQ(CellCorner(30, 23), RateColor(12));
  EXPECT_FALSE(CellAt(CellRect(31, 0).center(), 30)) << "November has 30 days";
  // The column of day 31 stays white in a 30-day month.
  EXPECT_EQ(Form().Chart().pixel(CellRect(31, 0).center()), 0xffffffffu);

  // "再計算" keeps the month shown while it has data.
  table_.StoreFromFile(Name(30, 22, 0, 11), "5", "0", "0", "10", "");
  Child<QPushButton>("Button2")->click();
  EXPECT_EQ(Form().ShownMonth(), (YearMonth{2026, 11}));
  // After the recount the new hour, a single 10-minute slot with no memo, also takes the grey code
  // colour.
  EXPECT_EQ(CellCorner(30, 22), CodeCellColor);
  EXPECT_TRUE(dialogs_.Log().empty());
}

TEST_F(HourFormTest, TheCellUnderThePointerIsNamedWithItsFigures) {
  FullHour(13, 3, 25);
  Form().ShowHourly();
  MovePointer(CellRect(13, 3).center());
  EXPECT_EQ(LabelText("Label1"), "2026/12/13 03時  Echo 25  Long 0  Other 0  Time 60分  Rate 25/h");
  MovePointer(CellRect(13, 4).center());
  EXPECT_EQ(LabelText("Label1"), "2026/12/13 04時  データなし");
  MovePointer(QPoint(2, 2));
  EXPECT_EQ(LabelText("Label1"), "");
}

// The window reads the table as it is, in its order: nothing in the table
// changes, and the noise keys of the settings count as codes.
TEST_F(HourFormTest, NoiseKeysOfTheSettingsAreCodesAndTheTableStaysAsItWas) {
  cnf_.NoiseKey1 = "雷";
  // Stored out of time order; the tally still puts this hour first and takes its code from these
  // records.
  table_.StoreFromFile(Name(13, 4, 10), "0", "0", "0", "5", "\x97\x8b");
  table_.StoreFromFile(Name(13, 4, 0), "0", "0", "0", "5", "\x97\x8b");
  table_.StoreFromFile(Name(13, 4, 20), "0", "0", "0", "5", "IF");
  std::vector<std::string> before;
  for (const TEData0& r : table_.Records()) before.push_back(r.FileName);

  Form().ShowHourly();
  EXPECT_EQ(Form().Tally().Hours.at(0).Code, "\x97\x8b");
  MovePointer(CellRect(13, 4).center());
  // Three 5-minute slots make 15 minutes.
  EXPECT_EQ(LabelText("Label1"), "2026/12/13 04時  Echo 0  Long 0  Other 0  Time 15分  コード 雷");
  std::vector<std::string> after;
  for (const TEData0& r : table_.Records()) after.push_back(r.FileName);
  EXPECT_EQ(after, before);
  EXPECT_FALSE(table_.IsModified());
}

TEST_F(HourFormTest, TheButtonsWriteTheToolsFilesIntoTheImageDirectoryAskingBeforeReplacing) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  FullHour(13, 3, 25);
  Form().ShowHourly();
  // A value stored after the showing is in the file: the button reads the
  // table again.
  table_.StoreFromFile(Name(13, 4, 0), "1", "0", "0", "10", "IF");
  Child<QPushButton>("CsvButton")->click();
  // One line per hour: hour, echo, long, other, minutes, rate and code, each ending in CR LF; the
  // coded hour leaves the rate empty.
  const std::string csv = "2026/12/13 03,25,0,0,60,25,\r\n2026/12/13 04,1,0,0,10,,IF\r\n";
  EXPECT_EQ(ReadFileBytes(dir.filePath("hourly.csv").toStdString()), csv);
  // Saving recounts the table, so the chart also picks up the hour stored after the showing.
  EXPECT_EQ(CellCorner(13, 4), CodeCellColor);
  Child<QPushButton>("TableButton")->click();
  const std::string table = ReadFileBytes(dir.filePath("hourly.txt").toStdString());
  EXPECT_EQ(table, FormatHourlyTable(Form().Tally().Hours));
  EXPECT_EQ(table.substr(82 * 2, 20), "     13|          25");
  ASSERT_EQ(dialogs_.Log().size(), 2u);
  EXPECT_EQ(dialogs_.Log()[0].kind, "inform");
  EXPECT_EQ(dialogs_.Log()[0].text, "時間別集計を hourly.csv に保存しました。");
  EXPECT_EQ(dialogs_.Log()[1].text, "時間別集計を hourly.txt に保存しました。");

  // Both exist now: the question of the data file, No keeps the file.
  dialogs_.Clear();
  cnf_.Language = 1;
  table_.StoreFromFile(Name(13, 5, 0), "1", "0", "0", "10", "");
  // No to the first question leaves hourly.csv as it was even though the table changed; Yes lets
  // hourly.txt be replaced.
  dialogs_.Script({Answer::No, Answer::Yes});
  Child<QPushButton>("CsvButton")->click();
  EXPECT_EQ(ReadFileBytes(dir.filePath("hourly.csv").toStdString()), csv);
  Child<QPushButton>("TableButton")->click();
  EXPECT_NE(ReadFileBytes(dir.filePath("hourly.txt").toStdString()), table);
  // A declined overwrite gives no notice, so three entries remain: both questions and the single
  // saved notice.
  ASSERT_EQ(dialogs_.Log().size(), 3u);
  EXPECT_EQ(dialogs_.Log()[0].text, "hourly.csv file exist.\rOver write OK?");
  EXPECT_EQ(dialogs_.Log()[1].text, "hourly.txt file exist.\rOver write OK?");
  EXPECT_EQ(dialogs_.Log()[2].text, "Hourly counts saved to hourly.txt.");
}

TEST_F(HourFormTest, AFileThatCannotBeWrittenIsReportedAndTheWindowGoesOn) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  // A directory named hourly.csv stops the file from being written.
  ASSERT_TRUE(QDir(dir.path()).mkdir("hourly.csv"));  // a directory in the way
  FullHour(13, 3, 25);
  Form().ShowHourly();
  Child<QPushButton>("CsvButton")->click();
  ASSERT_FALSE(dialogs_.Log().empty());
  EXPECT_EQ(dialogs_.Log().back().kind, "error");
  EXPECT_NE(dialogs_.Log().back().text.find("hourly.csv"), std::string::npos);
  EXPECT_TRUE(Form().isVisible());
}

TEST_F(HourFormTest, AnEmptyTableOpensTheWindowWithTheLegendAlone) {
  Form().ShowHourly();
  EXPECT_TRUE(Form().isVisible());
  EXPECT_FALSE(Child("MonthBox")->isVisible());
  EXPECT_EQ(LabelText("Label2"), "0 時間分のデータ");
  EXPECT_EQ(CellCorner(1, 0), 0xffffffffu);
  // With no month selector shown, focus goes to Button1.
  EXPECT_EQ(Form().focusWidget(), Child("Button1"));
  MovePointer(CellRect(1, 0).center());
  EXPECT_EQ(LabelText("Label1"), "");
}

TEST_F(HourFormTest, CaptionsFollowTheLanguageAndQOrCloseHideTheWindow) {
  cnf_.Language = 1;
  Form().ShowHourly();
  EXPECT_EQ(Form().windowTitle(), "Hourly counts");
  EXPECT_EQ(Child<QPushButton>("Button2")->text(), "Recalculate");
  EXPECT_EQ(Child<QPushButton>("CsvButton")->text(), "Save hourly.csv");
  QTest::keyClick(Child("Button1"), 'q');
  EXPECT_FALSE(Form().isVisible());

  cnf_.Language = 0;
  // Showing the same window again with Language 0 must re-caption it, so captions follow the
  // setting at each showing.
  Form().ShowHourly();
  EXPECT_EQ(Child<QPushButton>("Button2")->text(), "再計算");
  EXPECT_EQ(Child<QPushButton>("Button1")->text(), "閉じる");
  EXPECT_EQ(Child<QPushButton>("TableButton")->text(), "hourly.txt に保存");
  Child<QPushButton>("Button1")->click();
  EXPECT_FALSE(Form().isVisible());
}

// --- The View menu -----------------------------------------------------------

TEST(HourFormInTheMainWindow, TheViewMenuItemAfterTheGraphShowsTheWindow) {
  const SmallDay day(3);
  // Two slots of one hour; the second column is empty and the seventh holds a memo only on the
  // second row.
  WriteFileBytes(day.Path("veltdata.csv"), day.names[0] + ",,4,0,0,10,\r\n" + day.names[1] + ",,7,1,0,10,NS\r\n");
  {
    ScriptedDialogs dialogs;
    dialogs.Script(Answer::Yes);  // read the data file
    TForm1 form(dialogs, day.ProgramPath());
    // The hourly window is a child of the main window and is deleted with it; ShowHourly is
    // pointed at it so the menu item reaches this instance.
    auto* hourly = new THourForm(form.Table(), form.Settings(), dialogs, &form);
    form.ShowHourly = [hourly] { hourly->ShowHourly(); };

    const QList<QAction*> view = form.findChild<QMenu*>("N10")->actions();
    ASSERT_GE(view.size(), 4);
    // The graph item N13 sits at index 2 and the hourly item N14 just after it.
    EXPECT_EQ(view[2]->objectName(), "N13");
    EXPECT_EQ(view[3]->objectName(), "N14");
    EXPECT_EQ(view[3]->text(), "時間別集計(&H)");
    EXPECT_TRUE(view[3]->isEnabled());
    view[3]->trigger();
    ASSERT_TRUE(hourly->isVisible());
    EXPECT_EQ(hourly->Tally().Hours.size(), 1u);  // both slots in 00:00-00:59
    // Both slots fall in the same hour, so their echoes add up, 4 + 7 = 11, and the hour takes the
    // second slot's memo as its code.
    EXPECT_EQ(hourly->Tally().Hours[0].Echo, 11);
    EXPECT_EQ(hourly->Tally().Hours[0].Code, "NS");
    // The only dialog is the question about reading the data file.
    EXPECT_EQ(dialogs.Log().size(), 1u);
    hourly->close();
    form.hide();
  }
}

}  // namespace
}  // namespace velt
