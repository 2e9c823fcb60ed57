/*
 * Implements the viewer's pixel-level drawing on 32-bit QImages. Spans maps each destination row
 * or column to the source pixels it covers. StretchCopy uses those maps to copy a rectangle,
 * repeating pixels or ANDing them. WalkLine steps through a line's pixels for DrawLine and
 * InvertLine, which clip each pixel against the image. XorCombine works only on the overlap of an
 * image and an overlay.
 */
#include "ui/drawing.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velt {
namespace {

// Opaque black: ORing it in makes a pixel opaque, and it is the value given to source pixels
// outside the picture.
constexpr QRgb Black = 0xff000000u;

// The source pixels that fall onto one destination pixel along one axis.
struct Span {
  int first = 0;
  int count = 1;
  friend bool operator==(const Span&, const Span&) = default;
};

// Destination index d of `to` takes source indices [first, first + count)
// out of `from`: one pixel (repeated) when enlarging or copying 1:1, every
// covered pixel when shrinking.
std::vector<Span> Spans(int from, int to) {
  std::vector<Span> spans(static_cast<size_t>(to));
  for (int d = 0; d < to; ++d) {
    // The product is taken in 64 bits so d * from cannot overflow. Enlarging 20 to 120: d = 0-5
    // take pixel 0, d = 6-11 take pixel 1, and so on.
    const int64_t first = int64_t(d) * from / to;
    if (to >= from) {
      spans[d] = {int(first), 1};
    } else {
      // Shrinking 10 to 4 gives spans 0-1, 2-4, 5-6 and 7-9, so every source pixel falls into
      // exactly one span.
      const int64_t last = int64_t(d + 1) * from / to;
      spans[d] = {int(first), int(last - first)};
    }
  }
  return spans;
}

bool IsDirect32(const QImage& image) {
  return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}

void PutPixel(QImage& image, int x, int y, QRgb color) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
  reinterpret_cast<QRgb*>(image.scanLine(y))[x] = color;
}

void InvertPixel(QImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) return;
  QRgb& p = reinterpret_cast<QRgb*>(image.scanLine(y))[x];
  // Only red, green and blue are complemented and alpha is set opaque, so inverting twice restores
  // the colour.
  p = (~p & 0x00ffffffu) | Black;
}

// Walks the pixels of the line from a up to, not including, b.
template <typename Plot>
void WalkLine(QPoint a, QPoint b, Plot plot) {
  int x = a.x(), y = a.y();
  // This is an integer line walk in the manner of Bresenham, valid in every direction: dy is kept
  // negative, and err decides whether x, y or both step.
  const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
  const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
  int err = dx + dy;
  // The walk stops on reaching b without plotting it, so a == b plots nothing.
  while (x != b.x() || y != b.y()) {
    plot(x, y);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

}  // namespace

QImage BlackImage(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Black);
  return image;
}

void StretchCopy(const QImage& fromAny, const QRect& source, QImage& to) {
  if (to.isNull() || source.width() <= 0 || source.height() <= 0) return;
  // Other formats are converted to RGB32 in a copy; 32-bit inputs are used as they are.
  const QImage from = IsDirect32(fromAny) ? fromAny : fromAny.convertToFormat(QImage::Format_RGB32);
  const int srcW = source.width(), srcH = source.height();
  const int dstW = to.width(), dstH = to.height();
  const std::vector<Span> cols = Spans(srcW, dstW);
  const std::vector<Span> rows = Spans(srcH, dstH);

  const int fromW = from.width(), fromH = from.height();
  // When every source column lies inside the picture, the per-column bounds check below is
  // skipped.
  const bool colsInside = source.left() >= 0 && source.right() < fromW;
  std::vector<QRgb> acc(static_cast<size_t>(srcW));
  const QRgb* accRow = nullptr;
  // {-1, 0} matches no real span, so the first destination row is always computed.
  Span previous{-1, 0};
  const int stride = to.bytesPerLine();
  uchar* dstBits = to.bits();  // detaches once

  for (int y = 0; y < dstH; ++y) {
    QRgb* out = reinterpret_cast<QRgb*>(dstBits + size_t(y) * stride);
    const Span span = rows[y];
    if (span == previous) {  // a repeated row when enlarging
      std::memcpy(out, dstBits + size_t(y - 1) * stride, size_t(dstW) * sizeof(QRgb));
      continue;
    }
    previous = span;

    // The AND of the covered source rows, across the source columns.
    const int r0 = source.top() + span.first;
    // A single source row wholly inside the picture is read in place, without copying it into acc.
    if (span.count == 1 && colsInside && r0 >= 0 && r0 < fromH) {
      accRow = reinterpret_cast<const QRgb*>(from.constScanLine(r0)) + source.left();
    } else {
      // All ones is the identity for AND, so the first covered row sets acc and each further row
      // can only darken it.
      std::fill(acc.begin(), acc.end(), 0xffffffffu);
      for (int r = r0; r < r0 + span.count; ++r) {
        if (r < 0 || r >= fromH) {
          // One covered row outside the picture makes the whole destination row black, since black
          // ANDed with anything stays black.
          std::fill(acc.begin(), acc.end(), Black);
          break;
        }
        const QRgb* in = reinterpret_cast<const QRgb*>(from.constScanLine(r));
        if (colsInside) {
          in += source.left();
          for (int x = 0; x < srcW; ++x) acc[x] &= in[x];
        } else {
          for (int x = 0; x < srcW; ++x) {
            const int sx = source.left() + x;
            acc[x] &= (sx >= 0 && sx < fromW) ? in[sx] : Black;
          }
        }
      }
      accRow = acc.data();
    }

    // Equal widths make each column span one pixel at its own index, so the row is copied as it
    // is.
    if (srcW == dstW) {
      std::memcpy(out, accRow, size_t(dstW) * sizeof(QRgb));
    } else {
      for (int x = 0; x < dstW; ++x) {
        const Span c = cols[x];
        QRgb v = accRow[c.first];
        for (int k = 1; k < c.count; ++k) v &= accRow[c.first + k];
        // Black is ORed in so the written pixel is opaque, whatever alpha the ANDed pixels had.
        out[x] = v | Black;
      }
    }
  }
}

QImage Stretched(const QImage& from, QSize size) {
  QImage to(size, QImage::Format_RGB32);
  // An empty size gives a null image, which is returned without drawing into it.
  if (to.isNull()) return to;
  StretchCopy(from, from.rect(), to);
  return to;
}

void DrawLine(QImage& image, QPoint a, QPoint b, QRgb color) {
  WalkLine(a, b, [&](int x, int y) { PutPixel(image, x, y, color | Black); });
}

void InvertLine(QImage& image, QPoint a, QPoint b) {
  WalkLine(a, b, [&](int x, int y) { InvertPixel(image, x, y); });
}

void XorCombine(QImage& image, const QImage& overlay, QPoint at) {
  // Only the overlap is touched: an overlay partly or wholly outside the image is clipped, and
  // `at` may be negative.
  const QRect area = image.rect() & overlay.rect().translated(at);
  if (area.isEmpty()) return;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    const QRgb* in = reinterpret_cast<const QRgb*>(overlay.constScanLine(y - at.y()));
    // The overlay's alpha is masked off, so the image keeps its own alpha byte.
    for (int x = area.left(); x <= area.right(); ++x) out[x] ^= in[x - at.x()] & 0x00ffffffu;
  }
}

}  // namespace velt
