#pragma once
// The drawing primitives of the viewer, over 32-bit QImages (Format_RGB32).
// The strips, the magnifier, the image controls and the pointer lines all
// draw with these, so that a copy looks the same wherever it is made:
//  - a stretched copy repeats whole pixels when it enlarges and combines the
//    pixels that fall onto one by a bitwise AND when it shrinks (dark wins);
//    there is no smoothing;
//  - lines are 1 pixel wide, cover their first point and stop before their
//    second; an inverted line turns each pixel into its complement, so the
//    same line drawn twice leaves the picture as it was;
//  - an overlay is combined by exclusive-or of the colour values.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace velt {

// A black 32-bit image of the given size.
QImage BlackImage(QSize size);

// Copies the rectangle `source` of `from` onto the whole of `to`. Pixels of
// the rectangle that lie outside `from` count as black. `to` must be a
// non-null Format_RGB32 image; `from` must be Format_RGB32 or ARGB32.
void StretchCopy(const QImage& from, const QRect& source, QImage& to);

// The whole of `from` stretched to `size` by the same rule.
QImage Stretched(const QImage& from, QSize size);

// A line of one colour from a up to, not including, b.
void DrawLine(QImage& image, QPoint a, QPoint b, QRgb color);

// An inverted line from a up to, not including, b.
void InvertLine(QImage& image, QPoint a, QPoint b);

// Combines `overlay` onto `image` with its top-left corner at `at`, by
// exclusive-or of the red, green and blue values: black leaves the picture
// unchanged.
void XorCombine(QImage& image, const QImage& overlay, QPoint at);

}  // namespace velt
