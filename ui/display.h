#pragma once
// How the viewer shows a spectrogram: the three magnified strips, the
// magnifier and its overlay, the display range and the time mark. Plain
// functions over QImages; TForm1 wires them to its controls.
//
// Picture layout of the spectrograms: time runs along x (one column per
// second, half a second in "5min" mode), frequency f (Hz) stands at row
// (1100 - f) div 2 + 130. Rows 82-93 form the top strip (the time mark lies in
// rows 91-94), rows 375-399 the bottom strip; the strips show columns 0-628.

#include <QImage>
#include <QPoint>
#include <QSize>
#include <string_view>

namespace velt {

// Sizes of the strip and magnifier bitmaps (the controls' sizes at the
// opening window size).
inline constexpr QSize StripTopSize{629, 13};
inline constexpr QSize StripMiddleSize{629, 82};
inline constexpr QSize StripBottomSize{629, 25};
inline constexpr QSize MagnifierSize{120, 120};

inline constexpr int StripColumns = 629;
inline constexpr int TopStripFirstRow = 82;     // 12 rows, 82-93
inline constexpr int TopStripRows = 12;
inline constexpr int BottomStripFirstRow = 375;  // 25 rows, 375-399
inline constexpr int BottomStripRows = 25;
inline constexpr int DefaultTimeMarkX = 78;

// Integer halving truncates toward zero: 1049 Hz gives row 155, 1051 Hz 154.
constexpr int FrequencyRow(int hertz) { return (1100 - hertz) / 2 + 130; }

// Copies the three bands of the picture onto the strips: rows topRow to
// bottomRow - 1 onto the middle strip (at least one row, when the range is
// empty or reversed), rows 82-93 onto the top strip, rows 375-399 onto the
// bottom strip. Rows and columns beyond the picture count as black.
void CopyStrips(const QImage& picture, int topRow, int bottomRow, QImage& top, QImage& middle, QImage& bottom);

// The magnifier's default view after a new picture: columns 133-152, rows
// 35-54, six times enlarged, without overlay. A picture not higher than 55 or
// not wider than 153 pixels leaves the view as it is; returns whether it drew.
bool DefaultMagnifierView(const QImage& picture, QImage& view);

// The first column x of 21-100 whose pixel in row 91 is black and whose
// pixels in rows 92-94 are yellow; DefaultTimeMarkX when none qualifies.
int FindTimeMark(const QImage& picture);

// The magnifier's overlay: black, with olive (128, 128, 0) lines: the window
// lines that stand lineStep / 2 picture columns either side of the pointer,
// a middle line in "3lines" mode (specialMode 3), and a small cross at the
// pointer's pixel.
QImage MakeViewBitmap(QSize size, int lineStep, int specialMode);

// The control the pointer is over, for the magnifier's vertical mapping.
enum class PointerSource { Main, StripTop, StripMiddle, StripBottom, Magnifier };
PointerSource SourceOfName(std::string_view controlName);

struct MagnifierInput {
  PointerSource source = PointerSource::Main;
  int px = 0;  // picture column and row of the pointer
  int py = 0;
  int topRow = 0;
  int bottomRow = 0;
  int topStripHeight = StripTopSize.height();
  int middleStripHeight = StripMiddleSize.height();
};

// Top-left picture pixel of the 30 x 30 square the magnifier shows, clamped
// into the picture.
QPoint MagnifierOrigin(const MagnifierInput& in, QSize pictureSize);

// The 30 x 30 square at `origin`, four times enlarged onto the whole view,
// with the overlay combined by exclusive-or.
void DrawMagnifier(const QImage& picture, QPoint origin, const QImage& overlay, QImage& view);

// The display range fields f1(High) and f2(Low) with their moving limits:
// leaving one field bounds the other, so that f1 stays above f2.
class DisplayRange {
public:
  struct Limits {
    int low;
    int high;
    int Clamp(int v) const { return v < low ? low : (v > high ? high : v); }
  };

  // Leaving f1(High) with the value v (clamped to its limits): f2's upper
  // limit becomes v - 1 and TopRow follows. Returns the value kept.
  int LeaveHigh(int v);
  // Leaving f2(Low): f1's lower limit becomes v + 1 and BottomRow follows.
  int LeaveLow(int v);

  const Limits& HighLimits() const { return high_; }
  const Limits& LowLimits() const { return low_; }
  int TopRow() const { return topRow_; }
  int BottomRow() const { return bottomRow_; }

private:
  Limits high_{0, 1100};
  Limits low_{600, 1100};
  int topRow_ = FrequencyRow(1050);
  int bottomRow_ = FrequencyRow(900);
};

}  // namespace velt
