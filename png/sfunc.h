#pragma once
// Small palette and row helpers shared by the PNG reader and writer.
// RowStride itself lives with the bitmap (png/dib.h).

#include <cstdint>
#include <vector>

#include "png/dib.h"

namespace velt {

// The entry nearest to a colour (red | green << 8 | blue << 16) by the sum of
// the absolute component differences: the first exact match at once, else
// the first of the smallest distance. Up to 256 entries are looked at; an
// empty palette gives -1.
int NearestPaletteIndex(const std::vector<PaletteEntry>& palette, int32_t color);

// A palette of n entries given as (blue, green, red, 0).
std::vector<PaletteEntry> MakePalette(const PaletteEntry* entries, int n);

// The colour of an entry as red | green << 8 | blue << 16; -1 when there is
// no such entry.
int32_t PaletteColour(const std::vector<PaletteEntry>& palette, int index);

// Copies up to 256 entries into out (room for 256); returns the count, 0 for
// none.
int ReadPaletteEntries(const std::vector<PaletteEntry>& palette, PaletteEntry* out);

// A grey ramp for a bit depth: 1 -> 2 entries (step 255), 2 -> 4 (step 85),
// 4 -> 16 (step 17), anything else 256 (step 1). out needs room for 256.
// Returns the number of entries.
int GrayPalette(PaletteEntry* out, int depth);

}  // namespace velt
