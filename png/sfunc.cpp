/*
 * Palette helpers over vectors of PaletteEntry, with colours packed red in the low byte. The
 * nearest-colour search uses a lazily built table of absolute differences. The other helpers copy
 * entries, clamp to 256 entries or build grey ramps into a caller buffer.
 */
#include "png/sfunc.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace velt {

namespace {

// |d| for every difference d in -255..255, indexed by d modulo 512.
const std::array<uint16_t, 512>& AbsTable() {
  static const std::array<uint16_t, 512> table = [] {
    std::array<uint16_t, 512> t{};
    // Masking with 511 maps -255..-1 onto 257..511 and 0..255 onto themselves, so e.g. d = -3 is
    // stored at 509 and no two differences share a slot.
    for (int d = -255; d <= 255; ++d) t[static_cast<unsigned>(d) & 511] = static_cast<uint16_t>(std::abs(d));
    return t;
  }();
  return table;
}

}  // namespace

int NearestPaletteIndex(const std::vector<PaletteEntry>& palette, int32_t color) {
  const auto& abs = AbsTable();
  int red = color & 0xFF, green = (color >> 8) & 0xFF, blue = (color >> 16) & 0xFF;
  int count = static_cast<int>(std::min<size_t>(palette.size(), 256));
  int best = -1, bestDistance = 0x7FFFFFFF;
  for (int i = 0; i < count; ++i) {
    const PaletteEntry& e = palette[i];
    int distance = abs[static_cast<unsigned>(e.red - red) & 511] + abs[static_cast<unsigned>(e.green - green) & 511] +
                   abs[static_cast<unsigned>(e.blue - blue) & 511];
    // An exact match ends the search; otherwise the strict < keeps the earliest entry on ties,
    // e.g. entries with red 10 and red 0 against red 5 both score 5 and index 0 wins.
    if (distance == 0) return i;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
}

std::vector<PaletteEntry> MakePalette(const PaletteEntry* entries, int n) {
  if (!entries || n <= 0) return {};
  if (n > 256) n = 256;
  std::vector<PaletteEntry> palette(entries, entries + n);
  for (PaletteEntry& e : palette) e.reserved = 0;
  return palette;
}

int32_t PaletteColour(const std::vector<PaletteEntry>& palette, int index) {
  if (index < 0 || static_cast<size_t>(index) >= palette.size()) return -1;
  const PaletteEntry& e = palette[index];
  return e.red | e.green << 8 | e.blue << 16;
}

int ReadPaletteEntries(const std::vector<PaletteEntry>& palette, PaletteEntry* out) {
  int count = static_cast<int>(std::min<size_t>(palette.size(), 256));
  for (int i = 0; i < count; ++i) out[i] = PaletteEntry{palette[i].blue, palette[i].green, palette[i].red, 0};
  return count;
}

int GrayPalette(PaletteEntry* out, int depth) {
  int count, step;
  switch (depth) {
    case 1: count = 2, step = 255; break;
    case 2: count = 4, step = 85; break;
    case 4: count = 16, step = 17; break;
    default: count = 256, step = 1; break;
  }
  for (int i = 0; i < count; ++i) {
    // e.g. depth 2 gives 0, 85, 170, 255, so every ramp ends at white.
    auto v = static_cast<uint8_t>(i * step);
    out[i] = PaletteEntry{v, v, v, 0};
  }
  return count;
}

}  // namespace velt
