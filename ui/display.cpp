/*
 * Implements the viewer's spectrogram display helpers over QImages. Strip and magnifier copies go
 * through StretchCopy, the overlay is drawn with DrawLine and combined by XorCombine, and
 * DisplayRange keeps its two fields' limits and rows in step. MagnifierOrigin maps the pointer,
 * from whichever control it is over, to a picture position. DrawMagnifier then copies the 30 x 30
 * square there and applies an overlay made by MakeViewBitmap.
 */
#include "ui/display.h"

#include <algorithm>
#include <cmath>

#include "ui/drawing.h"

namespace velt {
namespace {

constexpr QRgb Olive = qRgb(128, 128, 0);
constexpr QRgb Yellow = qRgb(255, 255, 0);
constexpr QRgb PureBlack = qRgb(0, 0, 0);
constexpr int MagnifiedSquare = 30;  // picture pixels shown by the magnifier

// The alpha byte is forced to opaque, so comparing with the qRgb constants, which are opaque,
// depends only on red, green and blue.
QRgb PixelAt(const QImage& picture, int x, int y) {
  return reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x] | 0xff000000u;
}

}  // namespace

void CopyStrips(const QImage& picture, int topRow, int bottomRow, QImage& top, QImage& middle, QImage& bottom) {
  // An empty or reversed range, e.g. topRow 160 and bottomRow 155, still copies one row, row 160.
  const int rows = std::max(1, bottomRow - topRow);
  StretchCopy(picture, QRect(0, topRow, StripColumns, rows), middle);
  StretchCopy(picture, QRect(0, TopStripFirstRow, StripColumns, TopStripRows), top);
  StretchCopy(picture, QRect(0, BottomStripFirstRow, StripColumns, BottomStripRows), bottom);
}

bool DefaultMagnifierView(const QImage& picture, QImage& view) {
  if (picture.height() <= 55 || picture.width() <= 153) return false;
  StretchCopy(picture, QRect(133, 35, 20, 20), view);
  return true;
}

int FindTimeMark(const QImage& picture) {
  if (picture.height() <= 94) return DefaultTimeMarkX;
  // The search stops at column 100 or the picture's last column, whichever comes first; a picture
  // 21 or fewer pixels wide has no candidate and gets the default.
  const int last = std::min(100, picture.width() - 1);
  for (int x = 21; x <= last; ++x) {
    if (PixelAt(picture, x, 91) == PureBlack && PixelAt(picture, x, 92) == Yellow &&
        PixelAt(picture, x, 93) == Yellow && PixelAt(picture, x, 94) == Yellow)
      return x;
  }
  return DefaultTimeMarkX;
}

QImage MakeViewBitmap(QSize size, int lineStep, int specialMode) {
  QImage overlay = BlackImage(size);
  const int w = size.width(), h = size.height();
  // With a 120-pixel view, w / 30 = 4 view pixels per picture pixel; lineStep 10 gives x1 = (120 -
  // 40) / 2 = 40, so the lines stand at columns 40 and 80.
  const int x1 = (w - (w / 30) * lineStep) / 2;
  DrawLine(overlay, {x1, 0}, {x1, h}, Olive);
  DrawLine(overlay, {w - x1, 0}, {w - x1, h}, Olive);
  if (specialMode == 3) DrawLine(overlay, {w / 2, 0}, {w / 2, h}, Olive);
  // When the origin is not clamped, the pointer's pixel is column 15 of the square, view columns
  // 60-63 for w = 120; the +2 puts the cross at 62, and its arms reach 56 to 68 because lines stop
  // before their end.
  const int c = w / 2 + 2, d = h / 2 + 2;
  DrawLine(overlay, {c - 6, d}, {c + 7, d}, Olive);
  DrawLine(overlay, {c, d - 6}, {c, d + 7}, Olive);
  return overlay;
}

PointerSource SourceOfName(std::string_view controlName) {
  if (controlName == "ImageVT") return PointerSource::StripTop;
  if (controlName == "ImageVD") return PointerSource::StripMiddle;
  if (controlName == "ImageVL") return PointerSource::StripBottom;
  if (controlName == "ImageView") return PointerSource::Magnifier;
  return PointerSource::Main;
}

QPoint MagnifierOrigin(const MagnifierInput& in, QSize pictureSize) {
  // Subtracting 15 puts the pointer's column in the middle of the 30-column square.
  int b = in.px - 15;
  int q = in.py;
  switch (in.source) {
    case PointerSource::StripTop:
      // Example: py 5, topRow 155 and strip height 13 give q = 147 before the shift below.
      q = in.py + in.topRow - in.topStripHeight;
      break;
    // Example: topRow 155, bottomRow 230, strip height 82 and py 40 give 75 / 82 * 40, about 36.6,
    // rounded to 37, so q = 192.
    case PointerSource::StripMiddle:
      // The strip's row mapped back into the displayed band; the default
      // rounding mode rounds halves to the even neighbour.
      q = int(std::nearbyint(double(in.bottomRow - in.topRow) / in.middleStripHeight * in.py)) + in.topRow;
      break;
    case PointerSource::StripBottom:
      // A bottom strip row maps by a fixed offset: py 10 gives row 410.
      q = in.py + 400;
      break;
    default:
      break;
  }
  // Moves the pointer's row to the middle of the square, as 15 does for the column.
  q -= 15;
  // Lower bound first, then upper: a picture smaller than the square ends at
  // a negative origin, whose missing pixels the copy shows black.
  b = std::min(std::max(b, 0), pictureSize.width() - MagnifiedSquare);
  q = std::min(std::max(q, 0), pictureSize.height() - MagnifiedSquare);
  return {b, q};
}

void DrawMagnifier(const QImage& picture, QPoint origin, const QImage& overlay, QImage& view) {
  StretchCopy(picture, QRect(origin, QSize(MagnifiedSquare, MagnifiedSquare)), view);
  XorCombine(view, overlay, {0, 0});
}

int DisplayRange::LeaveHigh(int v) {
  v = high_.Clamp(v);
  // f2's upper limit never drops below its own lower limit: v = 500 with a lower limit of 600
  // leaves the upper limit at 600. v = 1050 gives TopRow (1100 - 1050) / 2 + 130 = 155.
  low_.high = std::max(v - 1, low_.low);
  topRow_ = FrequencyRow(v);
  return v;
}

int DisplayRange::LeaveLow(int v) {
  v = low_.Clamp(v);
  // Mirrors LeaveHigh: f1's lower limit never rises above its upper limit, so v = 1100 leaves it
  // at 1100.
  high_.low = std::min(v + 1, high_.high);
  bottomRow_ = FrequencyRow(v);
  return v;
}

}  // namespace velt
