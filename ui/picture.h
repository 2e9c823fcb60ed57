#pragma once
// The decoded picture as the window draws it: a Dib from the PNG reader,
// converted once into a 32-bit QImage (Format_RGB32) on which the strips, the
// magnifier and the pointer lines work.

#include <QImage>

#include "png/dib.h"

namespace velt {

// Palette indices are looked up (an index beyond the palette is black);
// 15- and 16-bit pixels are expanded as Dib::ColorAt reads them.
QImage ToQImage(const Dib& dib);

// The same into `image`, reusing its pixel buffer when it already has the
// size and format and nothing else shares it (the usual case when one
// spectrogram replaces another: no fresh 2 MB to allocate and fault in).
void ConvertInto(const Dib& dib, QImage& image);

}  // namespace velt
