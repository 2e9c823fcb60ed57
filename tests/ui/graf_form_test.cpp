// The simple graph: the rules of a drawing with plain values, then the window
// on a table of its own (the pixels of its plot), then "G" in the main window.
#include "ui/graf_form.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/text_file.h"
#include "ui/form1.h"
#include "small_day.h"

namespace velt {
namespace {

// Opaque white as QImage::pixel reports it for an RGB32 image, so a pixel can be compared with it
// directly.
constexpr QRgb White = 0xffffffffu;

// The image of the i-th ten-minute slot of 1 December 2026.
std::string SlotName(int i) {
  char name[32];
  // The minutes i * 10 are split into hour and minute, and the hour wraps at 24. For example, i =
  // 25 gives 250 minutes, so hour 04 and minute 10. Slot order therefore matches index order for i
  // below 144.
  std::snprintf(name, sizeof name, "261201%02d%02d.png", (i * 10 / 60) % 24, i * 10 % 60);
  return name;
}

GraphSeries Series(int max, std::vector<int> counts) {
  GraphSeries series;
  series.max = max;
  series.counts = std::move(counts);
  // Each count gets one empty slot text, so the three vectors keep the same length when the text
  // does not matter to a case.
  series.slotTexts.assign(series.counts.size(), "");
  return series;
}

// Scans row by row from the top, left to right. The first pixel found is therefore the topmost
// navy pixel, and a test relies on that.
std::vector<QPoint> NavyPixels(const QImage& plot) {
  std::vector<QPoint> found;
  for (int y = 0; y < plot.height(); ++y)
    for (int x = 0; x < plot.width(); ++x)
      if (plot.pixel(x, y) == GraphLineColor) found.emplace_back(x, y);
  return found;
}

// Returns false at the first pixel of any other colour. This lets a test prove that the drawing
// repaints the whole plot, not just the line.
bool OnlyWhiteAndNavy(const QImage& plot) {
  for (int y = 0; y < plot.height(); ++y)
    for (int x = 0; x < plot.width(); ++x)
      if (plot.pixel(x, y) != White && plot.pixel(x, y) != GraphLineColor) return false;
  return true;
}

// --- The rules of a drawing ---------------------------------------------

TEST(GraphRules, RoundingTakesHalvesToTheEvenNeighbour) {
  // 216.6667 and 428.3333 are the x values 5 + 635/3 and 5 + 2 * 635/3 that the three-image graph
  // rounds.
  const struct {
    double v;
    int rounded;
  } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {216.5, 216}, {217.5, 218}, {-0.5, 0}, {-1.5, -2},
               {2.4999, 2}, {2.5001, 3}, {216.6667, 217}, {428.3333, 428}, {-7.0, -7}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.v), c.rounded) << c.v;
}

// The cases bear out trackMax = n - 5 for n above 5, else 0. The tick frequency is trackMax / 10
// in integer division: for 139, that gives 13.
TEST(GraphRules, TrackBarRangeKeepsTheLastFiveImagesTogether) {
  const struct {
    int n, trackMax, ticks;
  } cases[] = {{0, 0, 0}, {3, 0, 0}, {5, 0, 0}, {6, 1, 0}, {25, 20, 2}, {144, 139, 13}, {52560, 52555, 5255}};
  for (const auto& c : cases) {
    EXPECT_EQ(TrackMaxOf(c.n), c.trackMax) << c.n;
    EXPECT_EQ(TickFrequencyOf(TrackMaxOf(c.n)), c.ticks) << c.n;
  }
}

// Only records marked edited or from the file give a point. An empty count is drawn as 0, and
// "007" reads as 7. The max is taken over every record, so the undrawn 9 still sets it.
TEST(GraphRules, TheFirstPassCountsRecordsWithDataAndTakesTheLargestCountOfAll) {
  auto record = [](const char* slot, const char* echo, bool edited, bool fromFile) {
    TEData0 r;
    r.SlotText = slot;
    r.EchoCount = echo;
    r.Edited = edited;
    r.FromFile = fromFile;
    return r;
  };
  std::vector<TEData0> records = {
      record("2026/12/01 00:00", "4", true, false),
      record("2026/12/01 00:10", "", false, true),   // drawn at 0
      record("2026/12/01 00:20", "9", false, false),  // without data: only the largest count
      record("", "007", false, true),
      record("2026/12/01 00:40", "", false, false),
  };
  const GraphSeries series = CollectSeries(records);
  EXPECT_EQ(series.max, 9);
  EXPECT_EQ(series.counts, (std::vector<int>{4, 0, 7}));
  EXPECT_EQ(series.slotTexts, (std::vector<std::string>{"2026/12/01 00:00", "2026/12/01 00:10", ""}));

  // A span is the slot text of the first drawn image followed by "～". With no images, only "～" is
  // left.
  EXPECT_EQ(SpanText(series, 0), "2026/12/01 00:00～");  // the last image has no slot
  EXPECT_EQ(SpanText(series, 1), "2026/12/01 00:10～");
  EXPECT_EQ(SpanText(Series(0, {}), 0), "～");
  // The third argument decides whether " count=" and the second number are appended.
  EXPECT_EQ(MaxLabelText(12, 140, false), "MAX=12");
  EXPECT_EQ(MaxLabelText(12, 140, true), "MAX=12 count=140");

  const struct {
    std::string count;
    const char* message;
  } faults[] = {{"1x", "'1x' は整数ではありません"},
                {Utf8ToCp932("３"), "'３' は整数ではありません"}};  // a fullwidth digit, in the file's cp932
  // Each bad count is put into a record with data, so the parse must reject it. The message shows
  // the text in UTF-8 even though the record holds cp932.
  for (const auto& fault : faults) {
    records[1].EchoCount = fault.count;
    try {
      CollectSeries(records);
      ADD_FAILURE() << "a count that is not a number must stop the drawing: " << fault.message;
    } catch (const std::exception& e) {
      EXPECT_STREQ(e.what(), fault.message);
    }
  }
}

// The traces show x = 5 + k * (width - 10) / n, where n is the number of images drawn from p on,
// so the last point stops short of the right edge. They also show y = height - round(count *
// (height - 10) / max + 5). With a height of 205 and a max of 6, a count of 3 gives 102.5, which
// rounds to 102, so y is 103.
TEST(GraphRules, PointsSpreadTheImagesFromPOverTheWidthAndTheCountsOverTheHeight) {
  const struct {
    const char* what;
    GraphSeries series;
    int p;
    QSize area;
    std::vector<QPoint> points;
  } cases[] = {
      {"three images: x = 5, 5 + 635/3, 5 + 2*635/3 rounded; max 5 px below the top, 0 5 px above the bottom",
       Series(6, {6, 0, 3}), 0, GraphPlotSize, {{5, 5}, {217, 200}, {428, 103}}},
      {"from p = 2 of 7: five images over the full width", Series(10, {10, 10, 10, 5, 0, 10, 10}), 2,
       GraphPlotSize, {{5, 5}, {132, 103}, {259, 200}, {386, 5}, {513, 5}}},
      {"halves go to even: x 6.5 -> 6, y 13 - round(6.5) = 7", Series(2, {2, 1}), 0, {13, 13}, {{5, 5}, {6, 7}}},
      {"max 0: every image on the zero line", Series(0, {0, 0, 0}), 0, GraphPlotSize,
       {{5, 200}, {217, 200}, {428, 200}}},
      {"no image with data: no point", Series(0, {}), 0, GraphPlotSize, {}},
      {"p beyond the images: no point", Series(3, {1, 2, 3}), 3, GraphPlotSize, {}},
      {"one image: one point", Series(4, {4}), 0, GraphPlotSize, {{5, 5}}},
  };
  for (const auto& c : cases) EXPECT_EQ(GraphPoints(c.series, c.p, c.area), c.points) << c.what;

  // When every count argument is zero, both scales come out as 0. That is why all points then sit
  // on the zero line.
  const GraphScales scales = ScalesOf(GraphPlotSize, 0, 0, 0);
  EXPECT_EQ(scales.ys, 0.0);
  EXPECT_EQ(scales.xs, 0.0);
}

TEST(GraphRules, TheDrawingIsWhiteWithANavyLineThroughEveryPoint) {
  QImage plot(GraphPlotSize, QImage::Format_RGB32);
  plot.fill(Qt::black);
  // The black fill first checks that the drawing repaints every pixel white before it draws the
  // line.
  DrawGraph(plot, {{5, 5}, {217, 200}, {428, 103}});
  EXPECT_TRUE(OnlyWhiteAndNavy(plot));
  for (QPoint at : {QPoint(5, 5), QPoint(217, 200), QPoint(428, 103)})
    EXPECT_EQ(plot.pixel(at), GraphLineColor) << at.x() << "," << at.y();
  // One unbroken line: every column from the first point to the last, and
  // nothing beyond.
  std::vector<bool> columns(size_t(plot.width()), false);
  for (const QPoint& at : NavyPixels(plot)) columns[size_t(at.x())] = true;
  for (int x = 0; x < plot.width(); ++x) EXPECT_EQ(columns[size_t(x)], x >= 5 && x <= 428) << x;

  // Drawing again into the same image must also clear the earlier line. Only the single point is
  // left.
  DrawGraph(plot, {{5, 5}});
  EXPECT_EQ(NavyPixels(plot), std::vector<QPoint>{QPoint(5, 5)});
  DrawGraph(plot, {});
  EXPECT_TRUE(NavyPixels(plot).empty());
  EXPECT_EQ(plot.pixel(0, 0), White);
}

// --- The window ------------------------------------------------------------

class GrafFormTest : public ::testing::Test {
protected:
  // Every test starts from an empty table set to the same clock reference, so slot texts are the
  // same on each run.
  void SetUp() override { table_.InitTable(ClockRefOf(2026, 12)); }
  // The form is destroyed first, so the check that every scripted answer was used runs after
  // everything the form did.
  void TearDown() override {
    form_.reset();
    EXPECT_EQ(dialogs_.PendingAnswers(), 0u);
  }

  // Images with data in slot order, with these Echo counts ("" stays empty),
  // as a data file brings them.
  void Tally(const std::vector<std::string>& counts) {
    // Image i is named by SlotName(i). Its count goes in as a data file would bring it, which
    // marks it as having data.
    for (size_t i = 0; i < counts.size(); ++i) table_.StoreFromFile(SlotName(int(i)), counts[i], "", "", "10", "");
  }
  TGrafForm& Form() {
    // The form is built on first use, after the test has tallied, and the same window is kept for
    // the rest of the test.
    if (!form_) form_ = std::make_unique<TGrafForm>(table_, dialogs_);
    return *form_;
  }
  template <typename T = QWidget>
  T* Child(const char* name) {
    // findChild searches all descendants by object name. A missing control fails the test with
    // that name.
    T* child = Form().findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QString LabelText(const char* name) { return Child<QLabel>(name)->text(); }
  // max_label without the count a debug build adds (MaxLabelText is tested for both).
  QString MaxShown() { return LabelText("max_label").section(" count=", 0, 0); }
  QSlider* TrackBar() { return Child<QSlider>("TrackBarS"); }
  // Expected spans are built from the table's own slot text for image i. That way they follow
  // whatever format SlotTextOf gives.
  QString Slot(int i) { return QString::fromStdString(SlotTextOf(SlotName(i), table_.Clock())); }

  EchoTable table_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<TGrafForm> form_;
};

TEST_F(GrafFormTest, ShowsItsControlsInTheirPlaces) {
  TGrafForm& form = Form();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), "簡易グラフ");
  EXPECT_EQ(form.size(), QSize(665, 303));
  // Equal minimum and maximum sizes mean the window cannot be resized.
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  const struct {
    const char* name;
    QRect geometry;
  } places[] = {{"Panel1", {8, 8, 649, 209}}, {"Graphic", {2, 2, 645, 205}},  {"Button2", {40, 232, 75, 25}},
                {"Button1", {40, 264, 75, 25}}, {"TrackBarS", {192, 231, 457, 34}}};
  for (const auto& place : places) EXPECT_EQ(Child(place.name)->geometry(), place.geometry) << place.name;
  EXPECT_EQ(Child("Label1")->pos(), QPoint(160, 248));
  EXPECT_EQ(Child("Label2")->pos(), QPoint(200, 272));
  EXPECT_EQ(Child("max_label")->pos(), QPoint(8, 8));
  // max_label lies on the drawing area itself, at its top-left corner, not on the window.
  EXPECT_EQ(Child("max_label")->parentWidget(), Child("Graphic"));
  EXPECT_EQ(Child<QPushButton>("Button2")->text(), "再計算");
  EXPECT_EQ(Child<QPushButton>("Button1")->text(), "閉じる");
  EXPECT_EQ(LabelText("Label1"), "Start");
  EXPECT_EQ(TrackBar()->tickPosition(), QSlider::TicksAbove);
  EXPECT_EQ(TrackBar()->value(), 0);
  EXPECT_EQ(form.Plot().size(), GraphPlotSize);
}

TEST_F(GrafFormTest, ThreeImagesAreDrawnOverTheWholeWidth) {
  Tally({"2", "6", "3"});
  TGrafForm& form = Form();
  form.ShowGraph();
  ASSERT_TRUE(form.isVisible());
  EXPECT_EQ(form.focusWidget(), Child("Button1"));
  // Three images are five or fewer, so the track bar has no range.
  EXPECT_EQ(TrackBar()->maximum(), 0);
  EXPECT_EQ(MaxShown(), "MAX=6");
  EXPECT_EQ(LabelText("Label2"), Slot(0) + "～" + Slot(2));
  const QImage& plot = form.Plot();
  EXPECT_TRUE(OnlyWhiteAndNavy(plot));
  // Count 2 of 6 at y = 205 - round(2 * 195/6 + 5) = 135; 6 at 5; 3 at 103.
  for (QPoint at : {QPoint(5, 135), QPoint(217, 5), QPoint(428, 103)})
    EXPECT_EQ(plot.pixel(at), GraphLineColor) << at.x() << "," << at.y();
  // The top of the line lies at the max, 5 px below the top. With spacing of 635/3, x stops at
  // 428.
  const std::vector<QPoint> navy = NavyPixels(plot);
  ASSERT_FALSE(navy.empty());
  EXPECT_EQ(navy.front().y(), 5);  // the top of the scale
  int left = plot.width(), right = 0;
  for (const QPoint& at : navy) left = std::min(left, at.x()), right = std::max(right, at.x());
  EXPECT_EQ(left, 5);
  EXPECT_EQ(right, 428);
}

TEST_F(GrafFormTest, TheTrackBarSpreadsTheLastImagesOverTheFullWidth) {
  std::vector<std::string> counts;
  for (int i = 0; i < 25; ++i) counts.push_back(std::to_string(i % 4));
  Tally(counts);
  TGrafForm& form = Form();
  form.ShowGraph();
  // With 25 images, trackMax is 25 - 5 = 20 and the tick interval is 20 / 10 = 2.
  EXPECT_EQ(TrackBar()->maximum(), 20);
  EXPECT_EQ(TrackBar()->tickInterval(), 2);
  EXPECT_EQ(LabelText("Label2"), Slot(0) + "～" + Slot(24));

  // The new value alone makes the form redraw from image 20, so no recalculation is needed.
  TrackBar()->setValue(20);  // redraws
  EXPECT_EQ(LabelText("Label2"), Slot(20) + "～" + Slot(24));
  // Images 20..24 hold 0, 1, 2, 3, 0 of 3: x = 5 + k * 127.
  const QImage& plot = form.Plot();
  for (QPoint at : {QPoint(5, 200), QPoint(132, 135), QPoint(259, 70), QPoint(386, 5), QPoint(513, 200)})
    EXPECT_EQ(plot.pixel(at), GraphLineColor) << at.x() << "," << at.y();
  // The last of the five images is at 5 + 4 * 127 = 513, and nothing is drawn to its right.
  for (const QPoint& at : NavyPixels(plot)) EXPECT_LE(at.x(), 513);
}

// The middle image has an empty count, so it is drawn at 0, which is y = 200 at x = 217.
TEST_F(GrafFormTest, AnEmptyEchoCountIsDrawnAtZero) {
  Tally({"4", "", "4"});
  Form().ShowGraph();
  EXPECT_EQ(Form().Plot().pixel(217, 200), GraphLineColor);
  EXPECT_EQ(MaxShown(), "MAX=4");
}

// With no echo, or no image with data, the window still opens: the tallied
// images lie on the zero line, and without any the plot is blank.
TEST_F(GrafFormTest, MaxZeroDrawsTheZeroLineAndNoDataLeavesThePlotBlank) {
  // No image has data, so the window opens with a max of 0, a bare "～" span and a blank plot, not
  // even the zero line.
  Form().ShowGraph();
  EXPECT_TRUE(Form().isVisible());
  EXPECT_EQ(MaxShown(), "MAX=0");
  EXPECT_EQ(LabelText("Label2"), "～");
  EXPECT_TRUE(NavyPixels(Form().Plot()).empty());
  EXPECT_EQ(Form().Plot().pixel(5, 200), White);

  // Button2 recalculates from the table as it is now, so the newly tallied images show up.
  Tally({"0", "", "0"});
  Child<QPushButton>("Button2")->click();
  EXPECT_EQ(MaxShown(), "MAX=0");
  const std::vector<QPoint> navy = NavyPixels(Form().Plot());
  // The line runs along y = 200 and covers each column from 5 to 428, which is 428 - 5 + 1 = 424
  // pixels.
  ASSERT_EQ(navy.size(), 424u);  // x 5 to 428 on the zero line
  for (const QPoint& at : navy) EXPECT_EQ(at.y(), 200);
  EXPECT_TRUE(dialogs_.Log().empty());
}

TEST_F(GrafFormTest, ACountThatIsNotANumberIsReportedAndThePictureStays) {
  Tally({"2", "5", "1"});
  Form().ShowGraph();
  const QImage before = Form().Plot().copy();
  // The fourth image makes the table hold a count that is not a number.
  table_.StoreFromFile(SlotName(3), "x3", "", "", "10", "");  // a hand-edited data file
  Child<QPushButton>("Button2")->click();
  ASSERT_EQ(dialogs_.Log().size(), 1u);
  EXPECT_EQ(dialogs_.Log()[0].kind, "error");
  EXPECT_EQ(dialogs_.Log()[0].text, "'x3' は整数ではありません");
  // The failed recalculation reports one error and changes neither the plot nor the span. The
  // first three images stay as they were drawn.
  EXPECT_EQ(Form().Plot(), before);
  EXPECT_EQ(LabelText("Label2"), Slot(0) + "～" + Slot(2));
}

TEST_F(GrafFormTest, ShowingAShownGraphOnlyRaisesItAndRecalculateRedraws) {
  Tally({"1", "2", "3"});
  Form().ShowGraph();
  const QImage first = Form().Plot().copy();
  table_.CommitRecord(SlotName(1), "9", "", "10", "", "", false);
  // Calling ShowGraph on a window that is already shown does not recalculate, so the changed count
  // of 9 is not seen yet.
  Form().ShowGraph();
  EXPECT_EQ(Form().Plot(), first);
  EXPECT_EQ(MaxShown(), "MAX=3");
  // A real mouse click on Button2 recalculates and picks up the count of 9.
  QTest::mouseClick(Child("Button2"), Qt::LeftButton);
  EXPECT_EQ(MaxShown(), "MAX=9");
  EXPECT_NE(Form().Plot(), first);
}

TEST_F(GrafFormTest, CloseAndQHideTheWindowAndTheTrackBarKeepsItsPosition) {
  std::vector<std::string> counts(12, "1");
  Tally(counts);
  const char* closers[] = {"Button1 click", "q on Button1", "Q on Button2", "q on TrackBarS", "q on the window"};
  for (const char* how : closers) {
    Form().ShowGraph();
    ASSERT_TRUE(Form().isVisible()) << how;
    const std::string h = how;
    // The name after the first five characters picks the widget, and the first character is the
    // key sent. For example, "Q on Button2" sends 'Q' to Button2.
    if (h == "Button1 click")
      QTest::mouseClick(Child("Button1"), Qt::LeftButton);
    else if (h == "q on the window")
      QTest::keyClick(&Form(), 'q');
    else
      QTest::keyClick(Child(h.substr(5).c_str()), h[0]);
    EXPECT_FALSE(Form().isVisible()) << how;
  }
  // There are 12 images, so trackMax is 7 and position 4 shows images 4 to 11.
  TrackBar()->setValue(4);
  Form().ShowGraph();
  EXPECT_EQ(TrackBar()->value(), 4);
  EXPECT_EQ(LabelText("Label2"), Slot(4) + "～" + Slot(11));
  // Other keys keep their use: the track bar steps with the arrows.
  QTest::keyClick(TrackBar(), Qt::Key_Right);
  // Keys other than q and Q still reach the slider. The right arrow moves it one step, the window
  // stays open, and the span follows.
  EXPECT_TRUE(Form().isVisible());
  EXPECT_EQ(TrackBar()->value(), 5);
  EXPECT_EQ(LabelText("Label2"), Slot(5) + "～" + Slot(11));
}

// A position beyond the range of a smaller table is brought into the range
// before the drawing uses it: the drawing shows the images, not a blank.
TEST_F(GrafFormTest, APositionBeyondASmallerTableDrawsItsLastImages) {
  // Start from 25 images at position 20, then replace them with 3 images, so the old position is
  // beyond the new range of 0.
  std::vector<std::string> counts(25, "2");
  Tally(counts);
  Form().ShowGraph();
  TrackBar()->setValue(20);
  table_.ClearTable();
  Tally({"1", "3", "2"});
  Child<QPushButton>("Button2")->click();
  // The position is pulled back to 0 before the drawing, so all three images are drawn instead of
  // none.
  EXPECT_EQ(TrackBar()->value(), 0);
  EXPECT_EQ(LabelText("Label2"), Slot(0) + "～" + Slot(2));
  for (QPoint at : {QPoint(5, 135), QPoint(217, 5), QPoint(428, 70)})
    EXPECT_EQ(Form().Plot().pixel(at), GraphLineColor) << at.x() << "," << at.y();
  EXPECT_TRUE(dialogs_.Log().empty());
}

// --- "G" in the main window --------------------------------------------------

// The data file lists two slots first; the images it does not mention follow
// in listing order, so the table is out of time order until the graph sorts
// it, and the searches follow the new order.
TEST(GrafFormInTheMainWindow, GShowsTheGraphFromTheEntryFieldsAndPageDownThenWalksInTimeOrder) {
  // Five images are used. The data file gives counts only to the third and fourth, and listing
  // them first puts them out of time order in the table.
  const SmallDay day(5);
  const std::vector<std::string>& names = day.names;
  WriteFileBytes(day.Path("veltdata.csv"), names[2] + ",,4,0,0,10,\r\n" + names[3] + ",,7,1,0,10,NS\r\n");
  ScriptedDialogs dialogs;
  // This Yes is the only scripted answer, and the final log size of 1 shows that no other dialog
  // appeared.
  dialogs.Script(Answer::Yes);  // read the data file
  {
    TForm1 form(dialogs, day.ProgramPath());
    auto* graf = new TGrafForm(form.Table(), dialogs, &form);
    // The main window's G key reaches the graph through this hook.
    form.ShowGraph = [graf] { graf->ShowGraph(); };
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ASSERT_EQ(form.Table().Records().front().FileName, names[2]);

    form.JumpTo(names[3]);
    for (QWidget* field : {form.findChild<QWidget*>("EchoEcho"), form.findChild<QWidget*>("EchoTime")}) {
      field->setFocus();
      QTest::keyClick(field, 'g');
      EXPECT_TRUE(QTest::qWaitFor([graf] { return QApplication::activeWindow() == graf; }));
      EXPECT_EQ(QApplication::focusWidget(), graf->findChild<QWidget*>("Button1"));
      // The 7 comes from the data file for the fourth image. The field still shows it, so the g
      // key opened the graph and was not typed.
      EXPECT_EQ(form.findChild<QLineEdit*>("EchoEcho")->text(), "7");  // nothing typed
      QTest::keyClick(graf->findChild<QWidget*>("Button1"), 'q');
      EXPECT_FALSE(graf->isVisible());
      // Closing the graph must hand activation back to the main window so the tally can go on from
      // the keyboard.
      EXPECT_TRUE(QTest::qWaitFor([&form] { return QApplication::activeWindow() == &form; }));  // the tally goes on
    }
    std::vector<std::string> order;
    for (const TEData0& record : form.Table().Records()) order.push_back(record.FileName);
    // After the graph has been shown, the table is in time order, which matches the order of the
    // names.
    EXPECT_EQ(order, names);
    EXPECT_EQ(graf->findChild<QLabel*>("max_label")->text().section(" count=", 0, 0), "MAX=7");

    // From the 00:30 image the next image without data is 00:40, not the
    // 00:00 image that came after it in the file's order.
    form.findChild<QWidget*>("EchoEcho")->setFocus();
    // PageDown is sent to whichever widget has focus, which is the Echo field set just above.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
    EXPECT_EQ(form.findChild<QLineEdit*>("echoF")->text().toStdString(), names[4]);
    EXPECT_EQ(dialogs.Log().size(), 1u);
    form.hide();
  }
}

}  // namespace
}  // namespace velt
