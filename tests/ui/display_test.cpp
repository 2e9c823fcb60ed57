/*
 * Checks the display helpers on pictures built in memory: mapping a frequency to a picture row,
 * copying the three strips, finding the time mark, building the magnifier overlay, mapping a
 * pointer back to the magnified square, drawing the magnified view, and the two-field display
 * range. Most tests encode a row or pixel as a colour, so a strip or view pixel tells which
 * picture pixel it came from. No widget is created. Every check runs on QImage values and the
 * functions' return values.
 */
#include "ui/display.h"

#include <gtest/gtest.h>

#include <set>

#include "ui/drawing.h"

namespace velt {
namespace {

// The three strip bitmaps at their controls' sizes.
struct Strips {
  QImage top = QImage(StripTopSize, QImage::Format_RGB32);
  QImage middle = QImage(StripMiddleSize, QImage::Format_RGB32);
  QImage bottom = QImage(StripBottomSize, QImage::Format_RGB32);
};

// Lets each test pass one Strips bundle. The qualified call reaches the library function, not this
// wrapper of the same name.
void CopyStrips(const QImage& picture, int topRow, int bottomRow, Strips& strips) {
  velt::CopyStrips(picture, topRow, bottomRow, strips.top, strips.middle, strips.bottom);
}

constexpr QRgb Olive = qRgb(128, 128, 0);
constexpr QRgb Yellow = qRgb(255, 255, 0);

// A 720 x 720 picture whose every row has its own colour: red and green hold
// the row number, so a strip row tells which picture row it shows.
QImage RowCodedPicture() {
  QImage picture(720, 720, QImage::Format_RGB32);
  for (int y = 0; y < 720; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    // Red holds the low eight bits of y and green the high bits. For example, row 300 becomes
    // qRgb(44, 1, 0). RowsShown reverses this.
    for (int x = 0; x < 720; ++x) row[x] = qRgb(y & 0xff, y >> 8, 0);
  }
  return picture;
}

std::set<int> RowsShown(const QImage& strip) {
  std::set<int> rows;
  for (int y = 0; y < strip.height(); ++y) {
    // Reads column 5 only, because every pixel of a row-coded row has the same colour. It rebuilds
    // the row number as red | green << 8.
    const QRgb p = strip.pixel(5, y);
    rows.insert(qRed(p) | qGreen(p) << 8);
  }
  return rows;
}

TEST(FrequencyRow, HalvesTowardZero) {
  struct Case {
    int hertz, row;
  } cases[] = {{1100, 130}, {1050, 155}, {900, 230}, {600, 380}, {0, 680}, {1049, 155}, {1051, 154}};
  // The cases fit row = (1360 - hertz) / 2 with the half dropped. 1049 gives 311 / 2 = 155 and
  // 1051 gives 309 / 2 = 154, so one hertz need not move the row.
  for (const auto& c : cases) EXPECT_EQ(FrequencyRow(c.hertz), c.row) << c.hertz;
}

TEST(CopyStrips, DefaultRangeShowsRows155To229) {
  const QImage picture = RowCodedPicture();
  Strips strips;
  // 1050 and 900 give rows 155 and 230. The middle strip shows 155 through 229, so the bottom row
  // is excluded. Strip rows 0 and 81 carry the two ends of that band.
  CopyStrips(picture, FrequencyRow(1050), FrequencyRow(900), strips);
  std::set<int> expected;
  for (int r = 155; r <= 229; ++r) expected.insert(r);
  EXPECT_EQ(RowsShown(strips.middle), expected);
  EXPECT_EQ(qRed(strips.middle.pixel(0, 0)), 155);
  EXPECT_EQ(qRed(strips.middle.pixel(0, 81)), 229);
}

TEST(CopyStrips, TopAndBottomStripsShowTheirFixedBands) {
  const QImage picture = RowCodedPicture();
  Strips strips;
  // The top strip keeps rows 82 to 93 and the bottom strip rows 375 to 399, whatever range the
  // middle strip is given.
  CopyStrips(picture, 155, 230, strips);
  std::set<int> top, bottom;
  for (int r = 82; r <= 93; ++r) top.insert(r);
  for (int r = 375; r <= 399; ++r) bottom.insert(r);
  EXPECT_EQ(RowsShown(strips.top), top);
  EXPECT_EQ(RowsShown(strips.bottom), bottom);
}

// 1100/600 squeezes rows 130-379 into 82: a dark row inside the band shows,
// the rows just outside it do not.
TEST(CopyStrips, WidestRangeSqueezesRows130To379) {
  // Counts black rows in the middle strip for a white picture with one black row. Row 129 lies
  // just above FrequencyRow(1100) = 130. Row 380 is FrequencyRow(600) itself, excluded as the
  // bottom row is in the default range.
  auto darkRowsShown = [](int darkRow) {
    QImage picture(640, 720, QImage::Format_RGB32);
    picture.fill(qRgb(255, 255, 255));
    for (int x = 0; x < 640; ++x) picture.setPixel(x, darkRow, qRgb(0, 0, 0));
    Strips strips;
    CopyStrips(picture, FrequencyRow(1100), FrequencyRow(600), strips);
    int dark = 0;
    for (int y = 0; y < strips.middle.height(); ++y) dark += strips.middle.pixel(3, y) == qRgb(0, 0, 0);
    return dark;
  };
  EXPECT_EQ(darkRowsShown(130), 1);
  EXPECT_EQ(darkRowsShown(379), 1);
  EXPECT_EQ(darkRowsShown(129), 0);
  EXPECT_EQ(darkRowsShown(380), 0);
}

TEST(CopyStrips, AReversedRangeShowsOneRowInsteadOfFailing) {
  const QImage picture = RowCodedPicture();
  Strips strips;
  // Top row 300 lies below bottom row 200. The copy falls back to the single top row instead of an
  // empty or negative band.
  CopyStrips(picture, 300, 200, strips);
  EXPECT_EQ(RowsShown(strips.middle), std::set<int>{300});
}

// Marks one column with a black pixel at row 91 over yellow rows 92 to 94. With blackAbove false
// the pixel is qRgb(1, 0, 0), nearly black but not black, so the column no longer qualifies.
QImage PictureWithTick(int column, bool blackAbove = true) {
  QImage picture(720, 720, QImage::Format_RGB32);
  picture.fill(qRgb(20, 20, 60));
  picture.setPixel(column, 91, blackAbove ? qRgb(0, 0, 0) : qRgb(1, 0, 0));
  for (int y = 92; y <= 94; ++y) picture.setPixel(column, y, Yellow);
  return picture;
}

TEST(FindTimeMark, FirstQualifyingColumnOf21To100) {
  struct Case {
    const char* what;
    int tick;
    bool blackAbove;
    int expected;
  } cases[] = {
      {"tick at the first column searched", 21, true, 21},
      {"tick at the last column searched", 100, true, 100},
      {"tick left of the search", 20, true, 78},
      {"tick right of the search", 101, true, 78},
      {"tick without the black pixel", 40, false, 78},
      {"usual place, one minute in", 61, true, 61},
  };
  // A column qualifies only inside 21 to 100. With no qualifying column the result is 78, as for
  // ticks at 20 or 101, or without black above.
  for (const auto& c : cases) EXPECT_EQ(FindTimeMark(PictureWithTick(c.tick, c.blackAbove)), c.expected) << c.what;
}

TEST(FindTimeMark, TakesTheFirstOfTwoAndSurvivesSmallPictures) {
  QImage picture = PictureWithTick(70);
  picture.setPixel(30, 91, qRgb(0, 0, 0));
  for (int y = 92; y <= 94; ++y) picture.setPixel(30, y, Yellow);
  // Scanning left to right returns the tick at 30 ahead of the one at 70. A 50 by 50 picture
  // without a tick gives the fallback 78, and a picture only 60 wide still finds its tick at 40.
  EXPECT_EQ(FindTimeMark(picture), 30);
  EXPECT_EQ(FindTimeMark(QImage(50, 50, QImage::Format_RGB32)), 78);
  EXPECT_EQ(FindTimeMark(PictureWithTick(40).copy(0, 0, 60, 100)), 40);
}

// Collects the columns of one overlay row that are exactly olive, the colour of every overlay
// line.
std::set<int> OliveColumnsOfRow(const QImage& overlay, int row) {
  std::set<int> columns;
  for (int x = 0; x < overlay.width(); ++x)
    if (overlay.pixel(x, row) == Olive) columns.insert(x);
  return columns;
}

TEST(MakeViewBitmap, WindowLinesByScaleAndMode) {
  struct Case {
    int lineStep, specialMode;
    std::set<int> columns;
  } cases[] = {{10, 0, {40, 80}}, {20, 0, {20, 100}}, {10, 3, {40, 60, 80}}, {20, 3, {20, 60, 100}}};
  for (const auto& c : cases) {
    const QImage overlay = MakeViewBitmap(MagnifierSize, c.lineStep, c.specialMode);
    EXPECT_EQ(OliveColumnsOfRow(overlay, 0), c.columns) << c.lineStep << "/" << c.specialMode;
    EXPECT_EQ(OliveColumnsOfRow(overlay, 119), c.columns);
    EXPECT_EQ(overlay.pixel(0, 0), qRgb(0, 0, 0));
  }
}

TEST(MakeViewBitmap, CrossAtThePointersPixel) {
  const QImage overlay = MakeViewBitmap(MagnifierSize, 10, 0);
  std::set<int> horizontal;
  // The cross spans 56 to 68 both ways around pixel (62, 62), so (62, 55), (62, 69) and (69, 62)
  // stay black. Row 62 also crosses the window lines at 40 and 80.
  for (int x = 56; x <= 68; ++x) horizontal.insert(x);
  horizontal.insert(40);
  horizontal.insert(80);
  EXPECT_EQ(OliveColumnsOfRow(overlay, 62), horizontal);  // 56 to 68, and the window lines
  for (int y = 56; y <= 68; ++y) EXPECT_EQ(overlay.pixel(62, y), Olive) << y;
  EXPECT_EQ(overlay.pixel(62, 55), qRgb(0, 0, 0));
  EXPECT_EQ(overlay.pixel(62, 69), qRgb(0, 0, 0));
  EXPECT_EQ(overlay.pixel(69, 62), qRgb(0, 0, 0));
}

// On the main image the origin is (px - 15, py - 15). In the middle strip py is scaled by 75 / 82,
// the 155-to-230 range over 82 strip rows. The origin is clamped to 0 and 690: px 3 gives 0, and
// 719 gives 704, cut to 690, so the square stays inside 720.
TEST(MagnifierOrigin, MapsEachControlBackIntoThePicture) {
  const QSize picture(720, 720);
  const int top = 155, bottom = 230;
  struct Case {
    const char* what;
    PointerSource source;
    int px, py;
    QPoint origin;
  } cases[] = {
      {"main image", PointerSource::Main, 300, 200, {285, 185}},
      {"top strip", PointerSource::StripTop, 300, 10, {285, 10 + 155 - 13 - 15}},
      {"middle strip, 75/82 of row 41 = 37.5 to 38", PointerSource::StripMiddle, 300, 41, {285, 38 + 155 - 15}},
      {"middle strip, 75/82 of row 20 = 18.29", PointerSource::StripMiddle, 300, 20, {285, 18 + 155 - 15}},
      {"bottom strip", PointerSource::StripBottom, 300, 5, {285, 390}},
      {"pointer at column 3", PointerSource::Main, 3, 200, {0, 185}},
      {"beyond the right and bottom edges", PointerSource::Main, 719, 719, {690, 690}},
  };
  for (const auto& c : cases) {
    MagnifierInput in;
    in.source = c.source;
    in.px = c.px;
    in.py = c.py;
    in.topRow = top;
    in.bottomRow = bottom;
    EXPECT_EQ(MagnifierOrigin(in, picture), c.origin) << c.what;
  }
}

// topRow 100 and bottomRow 141 make the scale exactly one half, so every odd py lands on a tie.
TEST(MagnifierOrigin, HalvesRoundToEven) {
  // 82/82 * py: no rounding; 41/82 * 1 = 0.5 rounds to 0, * 3 = 1.5 to 2.
  MagnifierInput in;
  in.source = PointerSource::StripMiddle;
  in.topRow = 100;
  in.bottomRow = 141;
  in.py = 1;
  EXPECT_EQ(MagnifierOrigin(in, {720, 720}).y(), 100 + 0 - 15);
  in.py = 3;
  EXPECT_EQ(MagnifierOrigin(in, {720, 720}).y(), 100 + 2 - 15);
}

TEST(Magnifier, FourTimesWithTheOverlayCombined) {
  QImage picture(720, 720, QImage::Format_RGB32);
  picture.fill(qRgb(0x10, 0x20, 0x30));
  picture.setPixel(100, 100, qRgb(0xff, 0, 0));
  QImage view = BlackImage(MagnifierSize);
  const QImage overlay = MakeViewBitmap(MagnifierSize, 10, 0);
  // Overlay pixels are XORed in. Column 40's window line flips red and green of the background by
  // 128, and the cross at (62, 62) turns the red pixel into (0x7f, 128, 0).
  DrawMagnifier(picture, {85, 85}, overlay, view);
  // Picture pixel (100, 100) is the 16th of the square: view pixels 60-63.
  EXPECT_EQ(view.pixel(60, 60), qRgb(0xff, 0, 0));
  EXPECT_EQ(view.pixel(61, 63), qRgb(0xff, 0, 0));
  EXPECT_EQ(view.pixel(64, 60), qRgb(0x10, 0x20, 0x30));
  EXPECT_EQ(view.pixel(40, 10), qRgb(0x10 ^ 128, 0x20 ^ 128, 0x30));
  EXPECT_EQ(view.pixel(62, 62), qRgb(0xff ^ 128, 128, 0));
}

TEST(Magnifier, DefaultViewNeedsAPictureLargeEnough) {
  QImage picture(720, 50, QImage::Format_RGB32);
  picture.fill(qRgb(255, 0, 0));
  QImage view = BlackImage(MagnifierSize);
  view.fill(qRgb(1, 2, 3));
  // A 720 by 50 picture is too short. The call returns false and leaves the view's fill untouched.
  EXPECT_FALSE(DefaultMagnifierView(picture, view));
  EXPECT_EQ(view.pixel(60, 60), qRgb(1, 2, 3));

  picture = QImage(720, 720, QImage::Format_RGB32);
  picture.fill(qRgb(9, 9, 9));
  picture.setPixel(133, 35, qRgb(200, 0, 0));
  // The default view's top-left is picture pixel (133, 35). The red mark fills the view's first
  // block, and (6, 5) already shows the background.
  EXPECT_TRUE(DefaultMagnifierView(picture, view));
  EXPECT_EQ(view.pixel(5, 5), qRgb(200, 0, 0));  // six times: 0-5
  EXPECT_EQ(view.pixel(6, 5), qRgb(9, 9, 9));
  EXPECT_EQ(view.pixel(62, 62), qRgb(9, 9, 9));  // no overlay
}

TEST(DisplayRange, LeavingOneFieldBoundsTheOther) {
  // A fresh range gives rows 155 and 230, as in the strip tests. Leaving the high field at 950
  // moves the top row to (1360 - 950) / 2 = 205. It also caps the low field at 949, so a later
  // 1000 there is clamped.
  DisplayRange range;
  EXPECT_EQ(range.TopRow(), 155);
  EXPECT_EQ(range.BottomRow(), 230);
  EXPECT_EQ(range.LeaveHigh(950), 950);
  EXPECT_EQ(range.LowLimits().high, 949);
  EXPECT_EQ(range.TopRow(), 205);
  EXPECT_EQ(range.LeaveLow(1000), 949);  // clamped to the new upper limit
  EXPECT_EQ(range.HighLimits().low, 950);

  // Each field's limit follows the other field plus or minus one. Low 1000 sets the high field's
  // lower limit to 1001 and the bottom row to 180. A high of 1200 comes back as 1100, and 900
  // comes back as 1001.
  DisplayRange other;
  EXPECT_EQ(other.LeaveLow(1000), 1000);
  EXPECT_EQ(other.HighLimits().low, 1001);
  EXPECT_EQ(other.BottomRow(), 180);
  EXPECT_EQ(other.LeaveHigh(1200), 1100);
  EXPECT_EQ(other.LeaveHigh(900), 1001);
}

}  // namespace
}  // namespace velt
