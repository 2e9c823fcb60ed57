// Pointer read-outs and the long-echo measurement: the conversions and
// formats as plain functions, and the tracker drawing on real bitmaps.
#include "ui/pointer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace velt {
namespace {

TEST(RoundHalfEven, RoundsHalvesToTheEvenNeighbour) {
  struct Case {
    long long num, den;
    int expected;
  } cases[] = {
      {1, 2, 0},  {3, 2, 2},  {5, 2, 2},   {7, 2, 4},   {-1, 2, 0}, {-3, 2, -2},
      {7, 3, 2},  {8, 3, 3},  {-7, 3, -2}, {-8, 3, -3}, {0, 5, 0},  {629, 629, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.num, c.den), c.expected) << c.num << "/" << c.den;
}

TEST(ToPicture, ScalesByThePictureToControlRatio) {
  // Opening size with a 629 x 400 picture: unchanged.
  EXPECT_EQ(ToPicture({300, 200}, {629, 400}, {629, 400}), QPoint(300, 200));
  // A 720 x 720 picture in the 629 x 400 control.
  EXPECT_EQ(ToPicture({629, 400}, {720, 720}, {629, 400}), QPoint(720, 720));
  EXPECT_EQ(ToPicture({600, 100}, {720, 720}, {629, 400}), QPoint(687, 180));
  // Halves go to the even neighbour: 3/2 of 1 is 1.5 -> 2, of 3 is 4.5 -> 4.
  EXPECT_EQ(ToPicture({1, 3}, {3, 3}, {2, 2}), QPoint(2, 4));
  // A drag beyond the control's left edge reads negative columns.
  EXPECT_EQ(ToPicture({-10, 0}, {629, 400}, {629, 400}), QPoint(-10, 0));
}

TEST(TimeReadout, MinutesAndSecondsFromTheTimeMark) {
  const std::string slot = "2026/12/13 04:20";  // tens digit of the minutes: 2
  struct Case {
    const char* what;
    int px, py, mark;
    bool fiveMin;
    std::string slot;
    std::optional<std::string> expected;
  } cases[] = {
      {"the worked example", 200, 150, 78, false, slot, "23m2s (200,150)"},
      {"column 19 reads nothing", 19, 5, 78, false, slot, std::nullopt},
      {"column 20 reads", 20, 5, 78, false, slot, "20m2s (20,5)"},
      {"on the time mark: one minute", 78, 0, 78, false, slot, "21m0s (78,0)"},
      {"left of the slot's start: negative seconds", 20, 0, 100, false, slot, "20m-20s (20,0)"},
      {"more than a minute left: both negative", 20, 0, 145, false, slot, "19m-5s (20,0)"},
      {"minutes are not wrapped at 60", 618, 0, 78, false, "2026/12/13 04:50", "60m0s (618,0)"},
      {"5min: two columns a second", 200, 1, 78, true, slot, "21m31s (200,1)"},
      {"5min: on the mark", 78, 1, 78, true, slot, "20m30s (78,1)"},
      {"5min: left of the start", 20, 1, 100, true, slot, "20m-10s (20,1)"},
      {"no slot text", 200, 0, 78, false, "", std::nullopt},
      {"a slot text too short", 200, 0, 78, false, "2026/12/13 04:", std::nullopt},
      {"no digit in the 15th place", 200, 0, 78, false, "2026/12/13 04:x0", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TimeReadout(c.px, c.py, c.slot, c.mark, c.fiveMin), c.expected) << c.what;
}

TEST(DurationReadout, CountsBothEndColumns) {
  struct Case {
    int px, startX;
    bool fiveMin;
    std::string expected;
  } cases[] = {
      {100, 100, false, "1s"},   {160, 100, false, "61s"},  {40, 100, false, "61s"},  // mirrored
      {160, 100, true, "30.5s"}, {40, 100, true, "30.5s"},  {101, 100, true, "1s"},
      {100, 100, true, "0.5s"},  {-5, 10, false, "16s"},
  };
  for (const Case& c : cases) EXPECT_EQ(DurationReadout(c.px, c.startX, c.fiveMin), c.expected);
}

TEST(TicksAt, BracketTheWindowAroundTheColumn) {
  EXPECT_EQ(TicksAt(300, 40, 5), (TickLines{{294, 37}, {294, 43}, {305, 37}, {305, 43}}));
  EXPECT_EQ(TicksAt(300, 40, 10), (TickLines{{289, 37}, {289, 43}, {310, 37}, {310, 43}}));
}

TEST(NextLineStep, SwitchesBetweenTenAndTwenty) {
  EXPECT_EQ(NextLineStep(10), 20);
  EXPECT_EQ(NextLineStep(20), 10);
  EXPECT_EQ(NextLineStep(15), 10);  // a damaged setting comes back to 10
}

// A window in miniature: the main picture and the three strips as real
// bitmaps, the read-out line and the magnifier recorded.
class FakeWindow : public PointerHost {
public:
  explicit FakeWindow(QSize picture = {629, 400}) {
    bitmaps_[PointerSource::Main] = Pattern(picture);
    bitmaps_[PointerSource::StripTop] = Pattern(StripTopSize);
    bitmaps_[PointerSource::StripMiddle] = Pattern(StripMiddleSize);
    bitmaps_[PointerSource::StripBottom] = Pattern(StripBottomSize);
    controls_[PointerSource::Main] = {629, 400};
    controls_[PointerSource::StripTop] = StripTopSize;
    controls_[PointerSource::StripMiddle] = StripMiddleSize;
    controls_[PointerSource::StripBottom] = StripBottomSize;
    for (auto& [source, image] : bitmaps_) original_[source] = image.copy();
  }

  static QImage Pattern(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x & 0xff, y & 0xff, (x * 7 + y) & 0xff));
    return image;
  }

  QImage& Bitmap(PointerSource control) override { return bitmaps_[control]; }
  QSize ControlSize(PointerSource control) const override { return controls_.at(control); }
  void BitmapChanged(PointerSource control) override { ++changed[control]; }
  std::string SlotText() const override { return slot; }
  int TimeMarkX() const override { return timeMark; }
  int LineStep() const override { return lineStep; }
  bool FiveMinuteMode() const override { return fiveMin; }
  void ShowReadout(const std::string& text) override { readout = text; }
  void UpdateMagnifier(PointerSource sender, int px, int py) override { magnifier.push_back({sender, px, py}); }
  void SwitchLineStep() override { lineStep = NextLineStep(lineStep); }

  // Columns of the bitmap that differ from the original, and whether every
  // differing pixel is the complement of the original.
  std::vector<int> ChangedColumns(PointerSource control) const {
    const QImage& now = bitmaps_.at(control);
    const QImage& was = original_.at(control);
    std::vector<int> columns;
    for (int x = 0; x < now.width(); ++x)
      for (int y = 0; y < now.height(); ++y)
        if (now.pixel(x, y) != was.pixel(x, y)) {
          EXPECT_EQ(now.pixel(x, y) & 0xffffff, ~was.pixel(x, y) & 0xffffff);
          columns.push_back(x);
          break;
        }
    return columns;
  }
  std::vector<int> ChangedRows(PointerSource control, int column) const {
    std::vector<int> rows;
    for (int y = 0; y < bitmaps_.at(control).height(); ++y)
      if (bitmaps_.at(control).pixel(column, y) != original_.at(control).pixel(column, y)) rows.push_back(y);
    return rows;
  }
  bool Unchanged(PointerSource control) const { return bitmaps_.at(control) == original_.at(control); }
  // The strips are copied again from the picture.
  void Recopy() {
    for (PointerSource s : {PointerSource::StripTop, PointerSource::StripMiddle, PointerSource::StripBottom})
      bitmaps_[s] = original_[s].copy();
  }

  struct MagnifierCall {
    PointerSource sender;
    int px, py;
  };
  std::string slot = "2026/12/13 04:20";
  int timeMark = 78;
  int lineStep = 10;
  bool fiveMin = false;
  std::string readout;
  std::vector<MagnifierCall> magnifier;
  std::map<PointerSource, int> changed;

  std::map<PointerSource, QImage> bitmaps_;
  std::map<PointerSource, QImage> original_;
  std::map<PointerSource, QSize> controls_;
};

const PointerModifiers None{};
const PointerModifiers Left{false, false, false, true};
const PointerModifiers Shift{true};
const PointerModifiers ShiftLeft{true, false, false, true};

// A tracker that has had its first move after the strips were made.
struct Tracking : ::testing::Test {
  FakeWindow window;
  PointerTracker tracker{window};
  void SetUp() override {
    tracker.Reset();
    tracker.MainMove(None, 0, 0);
    ASSERT_TRUE(tracker.Ready());
  }
};

TEST(PointerTracker, TheFirstMoveAfterARebuildDrawsNothing) {
  FakeWindow window;
  PointerTracker tracker(window);
  tracker.MainMove(None, 200, 100);
  EXPECT_TRUE(tracker.Ready());
  EXPECT_EQ(window.readout, "");
  EXPECT_TRUE(window.magnifier.empty());
  EXPECT_TRUE(window.Unchanged(PointerSource::StripMiddle));

  tracker.MainMove(None, 200, 100);
  EXPECT_EQ(window.readout, "23m2s (200,100)");
  EXPECT_EQ(window.ChangedColumns(PointerSource::StripTop), std::vector<int>{200});

  // New strips: the old lines went with them, and again one move only arms.
  window.Recopy();
  tracker.StripsRebuilt();
  const size_t magnified = window.magnifier.size();
  tracker.StripMove(PointerSource::StripMiddle, None, 300, 40);
  EXPECT_EQ(window.magnifier.size(), magnified);
  EXPECT_TRUE(window.Unchanged(PointerSource::StripMiddle));
  tracker.StripMove(PointerSource::StripMiddle, None, 300, 40);
  EXPECT_EQ(window.ChangedColumns(PointerSource::StripTop), std::vector<int>{300});
}

TEST_F(Tracking, CursorLinesFollowThePointerAcrossTheThreeStrips) {
  tracker.MainMove(None, 200, 100);
  for (PointerSource s : {PointerSource::StripTop, PointerSource::StripMiddle, PointerSource::StripBottom}) {
    EXPECT_EQ(window.ChangedColumns(s), std::vector<int>{200});
    EXPECT_EQ(int(window.ChangedRows(s, 200).size()), window.Bitmap(s).height());  // full height
  }
  tracker.MainMove(None, 250, 100);
  EXPECT_EQ(window.ChangedColumns(PointerSource::StripBottom), std::vector<int>{250});  // old line removed
  ASSERT_FALSE(window.magnifier.empty());
  EXPECT_EQ(window.magnifier.back().sender, PointerSource::Main);
  EXPECT_EQ(window.magnifier.back().px, 250);
  EXPECT_EQ(window.magnifier.back().py, 100);
}

TEST_F(Tracking, TicksOnTheMiddleStripOnlyWhileThePointerIsOverIt) {
  tracker.StripMove(PointerSource::StripMiddle, None, 300, 40);
  EXPECT_TRUE(tracker.TicksShown());
  EXPECT_EQ(window.ChangedColumns(PointerSource::StripMiddle), (std::vector<int>{294, 300, 305}));
  EXPECT_EQ(window.ChangedRows(PointerSource::StripMiddle, 294), (std::vector<int>{37, 38, 39, 40, 41, 42}));
  EXPECT_EQ(window.ChangedColumns(PointerSource::StripTop), std::vector<int>{300});

  // Over the bottom strip: the ticks go, the cursor moves.
  tracker.StripMove(PointerSource::StripBottom, None, 310, 10);
  EXPECT_FALSE(tracker.TicksShown());
  EXPECT_EQ(window.ChangedColumns(PointerSource::StripMiddle), std::vector<int>{310});
  EXPECT_EQ(window.magnifier.back().sender, PointerSource::StripBottom);
}

TEST_F(Tracking, LeftPressAndReleaseOnOneColumn) {
  tracker.MainPress(Qt::LeftButton, Left, 150, 200);
  EXPECT_TRUE(tracker.StartLineShown());
  EXPECT_TRUE(tracker.LeftHeld());
  EXPECT_EQ(tracker.StartX(), 150);
  EXPECT_EQ(window.readout, "1s");
  EXPECT_EQ(window.ChangedColumns(PointerSource::Main), std::vector<int>{150});
  EXPECT_EQ(int(window.ChangedRows(PointerSource::Main, 150).size()), 400);

  tracker.MainRelease(Qt::LeftButton, None, 150, 200);
  EXPECT_FALSE(tracker.StartLineShown());
  EXPECT_FALSE(tracker.LeftHeld());
  EXPECT_TRUE(window.Unchanged(PointerSource::Main));
  EXPECT_EQ(window.readout, "22m12s (150,200)");  // the time read-out again
}

TEST_F(Tracking, DurationWhileDraggingWithTheLeftButton) {
  tracker.MainPress(Qt::LeftButton, Left, 100, 50);
  tracker.MainMove(Left, 160, 80);
  EXPECT_EQ(window.readout, "61s");
  tracker.MainMove(Left, 40, 80);  // mirrored
  EXPECT_EQ(window.readout, "61s");
  window.fiveMin = true;
  tracker.MainMove(Left, 160, 80);
  EXPECT_EQ(window.readout, "30.5s");
  // Another key or button besides the left one: the time read-out instead.
  window.fiveMin = false;
  tracker.MainMove(PointerModifiers{false, true, false, true}, 160, 80);
  EXPECT_EQ(window.readout, "22m22s (160,80)");
}

TEST_F(Tracking, ShiftKeepsTheLineThroughTheReleaseAndItsReleaseRemovesIt) {
  tracker.MainPress(Qt::LeftButton, Left, 100, 50);
  tracker.MainRelease(Qt::LeftButton, Shift, 130, 50);
  EXPECT_TRUE(tracker.StartLineShown());
  EXPECT_EQ(window.readout, "31s");  // exactly Shift: still the duration
  tracker.KeyUp(false);
  EXPECT_FALSE(tracker.StartLineShown());
  EXPECT_TRUE(window.Unchanged(PointerSource::Main));
}

TEST_F(Tracking, ShiftAlonePutsTheStartLineAtThePointersLastColumn) {
  tracker.MainMove(None, 300, 120);
  tracker.SetShiftHeld(true);
  tracker.ShiftStartLine();
  EXPECT_TRUE(tracker.StartLineShown());
  EXPECT_EQ(tracker.StartX(), 300);
  EXPECT_EQ(window.ChangedColumns(PointerSource::Main), std::vector<int>{300});
  // Auto-repeat of Shift does not draw it again.
  tracker.ShiftStartLine();
  EXPECT_EQ(window.ChangedColumns(PointerSource::Main), std::vector<int>{300});
  // The pointer moved with Shift held (a nudge): the duration.
  tracker.MainMove(Shift, 302, 120);
  EXPECT_EQ(window.readout, "3s");
  // Releasing another key while Shift is held keeps the line.
  tracker.KeyUp(true);
  EXPECT_TRUE(tracker.StartLineShown());
  tracker.KeyUp(false);
  EXPECT_FALSE(tracker.StartLineShown());
  EXPECT_TRUE(window.Unchanged(PointerSource::Main));
}

TEST_F(Tracking, TheLeftButtonHoldsTheLineAgainstShiftsRelease) {
  tracker.MainMove(None, 300, 120);
  tracker.SetShiftHeld(true);
  tracker.ShiftStartLine();
  tracker.MainPress(Qt::LeftButton, ShiftLeft, 300, 120);  // line already shown: StartX stays
  EXPECT_EQ(tracker.StartX(), 300);
  tracker.KeyUp(false);
  EXPECT_TRUE(tracker.StartLineShown());
  tracker.MainRelease(Qt::LeftButton, None, 310, 120);
  EXPECT_FALSE(tracker.StartLineShown());
  EXPECT_TRUE(window.Unchanged(PointerSource::Main));
}

// LeftHeld means the left button is down: another button pressed during a
// measurement leaves it set, so Shift's release does not take the line and
// Up and Down still hold the image; the left button's release ends it.
TEST_F(Tracking, AnotherButtonDuringAMeasurementKeepsTheLeftButtonHeld) {
  tracker.MainPress(Qt::LeftButton, Left, 100, 50);
  tracker.MainPress(Qt::MiddleButton, PointerModifiers{false, false, false, true, false, true}, 120, 50);
  EXPECT_TRUE(tracker.LeftHeld());
  tracker.MainRelease(Qt::MiddleButton, Left, 120, 50);
  EXPECT_TRUE(tracker.LeftHeld());
  tracker.KeyUp(false);
  EXPECT_TRUE(tracker.StartLineShown());
  tracker.MainRelease(Qt::LeftButton, None, 130, 50);
  EXPECT_FALSE(tracker.LeftHeld());
  EXPECT_FALSE(tracker.StartLineShown());
  EXPECT_TRUE(window.Unchanged(PointerSource::Main));
}

TEST_F(Tracking, RightButtonSwitchesTheScaleAndTheTicksWidenOnTheNextMove) {
  tracker.StripMove(PointerSource::StripMiddle, None, 300, 40);
  tracker.MainPress(Qt::RightButton, PointerModifiers{false, false, false, false, true}, 200, 100);
  EXPECT_EQ(window.lineStep, 20);
  EXPECT_FALSE(tracker.LeftHeld());
  // The replay at the pressed position moved the cursor there; the old ticks
  // (at half 5) were removed.
  EXPECT_EQ(window.ChangedColumns(PointerSource::StripMiddle), std::vector<int>{200});
  tracker.StripMove(PointerSource::StripMiddle, None, 300, 40);
  EXPECT_EQ(window.ChangedColumns(PointerSource::StripMiddle), (std::vector<int>{289, 300, 310}));
  // Right button on the middle strip: back to 10, ticks removed at their
  // old width and drawn at the new one.
  tracker.MiddleStripPress(Qt::RightButton);
  EXPECT_EQ(window.lineStep, 10);
  EXPECT_EQ(window.ChangedColumns(PointerSource::StripMiddle), (std::vector<int>{294, 300, 305}));
  EXPECT_EQ(window.magnifier.back().sender, PointerSource::StripMiddle);
  tracker.MiddleStripPress(Qt::LeftButton);
  EXPECT_EQ(window.lineStep, 10);
  // A click on the magnifier replays for the magnifier.
  tracker.ScaleSwitch(PointerSource::Magnifier);
  EXPECT_EQ(window.lineStep, 20);
  EXPECT_EQ(window.magnifier.back().sender, PointerSource::Magnifier);
  EXPECT_FALSE(tracker.TicksShown());
}

TEST_F(Tracking, TimeReadoutNeedsASlotText) {
  window.slot = "";
  tracker.MainMove(None, 200, 100);
  EXPECT_EQ(window.readout, "");
  tracker.MainPress(Qt::LeftButton, Left, 200, 100);
  tracker.MainMove(Left, 209, 100);
  EXPECT_EQ(window.readout, "10s");
}

TEST_F(Tracking, ANewPictureTakesTheStartLineWithIt) {
  tracker.MainPress(Qt::LeftButton, Left, 100, 50);
  window.bitmaps_[PointerSource::Main] = window.original_[PointerSource::Main].copy();  // decoded again
  tracker.PictureReplaced();
  tracker.MainRelease(Qt::LeftButton, None, 100, 50);
  EXPECT_FALSE(tracker.StartLineShown());
  EXPECT_TRUE(window.Unchanged(PointerSource::Main));  // no stray line drawn on the new picture
}

TEST(PointerTracker, AWidePictureIsReadInPictureColumnsOnTheMainImageAndInStripColumnsOnTheStrips) {
  FakeWindow window({720, 720});
  PointerTracker tracker(window);
  tracker.MainMove(None, 0, 0);
  tracker.MainMove(None, 600, 100);
  EXPECT_EQ(window.magnifier.back().px, 687);
  EXPECT_EQ(window.magnifier.back().py, 180);
  EXPECT_EQ(window.ChangedColumns(PointerSource::StripTop), std::vector<int>{});  // beyond the strips' 629
  tracker.StripMove(PointerSource::StripMiddle, None, 600, 40);
  EXPECT_EQ(window.magnifier.back().px, 600);
  EXPECT_EQ(window.magnifier.back().py, 40);
  EXPECT_EQ(window.ChangedColumns(PointerSource::StripTop), std::vector<int>{600});
  // Shift puts the start line under the pointer's column.
  tracker.SetShiftHeld(true);
  tracker.ShiftStartLine();
  EXPECT_EQ(tracker.StartX(), 600);
}

}  // namespace
}  // namespace velt
