// veltview-pictures: draws VeltView's own pictures and writes them as PNG
// files with the program's PNG writer.
//
//   veltview-pictures OUTDIR
//
// writes into OUTDIR
//   veltview-icon.png      the program's icon, 32 x 32, 16 colours (4-bit
//                          palette, index 0 transparent): window icon and
//                          the About box
//   veltview-picture.png   the About box's picture, 100 x 100, 256 colours
//   veltview-SIZE.png      the icon in true colour with alpha for the
//                          desktop's icon theme, SIZE 16 22 24 32 48 64 128 256
//
// Both show what the program is for: a meteor echo on a spectrogram. Time
// runs to the right and frequency upwards, as in the observation images; the
// beacon's carrier is a faint horizontal line, the meteor's head echo a steep
// Doppler streak falling onto it, and the echo itself a bright trail along the
// carrier that fades as the ionisation spreads. Everything is computed from
// fixed numbers, so the same program draws the same pictures again.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "png/dib.h"
#include "png/zuzizi.h"

namespace {

using velt::Dib;
using velt::PaletteEntry;
using velt::PixelFormat;

struct Rgb {
  double r, g, b;
};

// The spectrogram colour map, intensity 0 to 1: night blue, blue, cyan,
// yellow, white.
Rgb ColourMap(double t) {
  static constexpr std::array<std::pair<double, Rgb>, 6> stops{{{0.00, {8, 12, 48}},
                                                                {0.25, {18, 46, 150}},
                                                                {0.50, {30, 160, 215}},
                                                                {0.72, {150, 225, 160}},
                                                                {0.86, {250, 230, 70}},
                                                                {1.00, {255, 255, 250}}}};
  t = std::clamp(t, 0.0, 1.0);
  for (size_t i = 1; i < stops.size(); ++i) {
    if (t <= stops[i].first) {
      const auto& [t0, c0] = stops[i - 1];
      const auto& [t1, c1] = stops[i];
      const double f = (t - t0) / (t1 - t0);
      return {c0.r + (c1.r - c0.r) * f, c0.g + (c1.g - c0.g) * f, c0.b + (c1.b - c0.b) * f};
    }
  }
  return stops.back().second;
}

PaletteEntry Entry(const Rgb& c) {
  auto byte = [](double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
  return {byte(c.b), byte(c.g), byte(c.r), 0};
}

// A fixed pseudo-random value in [0, 1) for a grid cell.
double Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8da6b343u ^ static_cast<uint32_t>(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return (h & 0xffffff) / double(0x1000000);
}

// Smooth value noise over a grid of `cells` cells across the unit square.
double Noise(double u, double v, int cells, uint32_t seed) {
  const double x = u * cells, y = v * cells;
  const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0, fy = y - y0;
  const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  const double a = Hash(x0, y0, seed), b = Hash(x0 + 1, y0, seed);
  const double c = Hash(x0, y0 + 1, seed), d = Hash(x0 + 1, y0 + 1, seed);
  return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Distance of (u, v) from the segment (ax, ay)-(bx, by), and how far along it
// the nearest point lies (0 to 1).
double SegmentDistance(double u, double v, double ax, double ay, double bx, double by, double* along) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  if (along) *along = t;
  return std::hypot(u - (ax + t * dx), v - (ay + t * dy));
}

// A soft line: 1 on the line, falling off over `width`.
double Stroke(double distance, double width) { return std::exp(-(distance * distance) / (width * width)); }

// One meteor echo: head streak from (hx, hy) down to (x0, y) on the carrier,
// trail along the carrier to x1.
struct Echo {
  double hx, hy;
  double x0, x1, y;
  double strength;
};

// Intensity of the spectrogram at (u, v) of the unit square (v downwards).
// `minWidth` keeps the strokes visible on a small icon (in unit-square units).
double Spectrogram(double u, double v, const std::vector<Echo>& echoes, double carrierY, double minWidth,
                   int noiseCells, double noise, uint32_t seed) {
  // Receiver noise: a soft texture, a little stronger towards low frequencies.
  double t = 0.10 + noise * Noise(u, v, noiseCells, seed) + 0.06 * v;
  // The beacon's carrier: always there, faint.
  t += 0.22 * Stroke(v - carrierY, std::max(0.012, minWidth * 0.5));
  for (const Echo& e : echoes) {
    double along = 0;
    // Head echo: thin and bright, brightest where it meets the carrier.
    const double head = SegmentDistance(u, v, e.hx, e.hy, e.x0, e.y, &along);
    t += e.strength * (0.45 + 0.45 * along) * Stroke(head, std::max(0.018, minWidth));
    // Trail: widens and fades towards its end.
    if (u >= e.x0 - 0.05 && u <= e.x1 + 0.08) {
      const double f = std::clamp((u - e.x0) / (e.x1 - e.x0), 0.0, 1.0);
      const double width = std::max(0.03 + 0.05 * f, minWidth * 1.4);
      const double fade = u > e.x1 ? std::exp(-(u - e.x1) / 0.025) : 1.0;
      const double rise = u < e.x0 ? std::exp(-(e.x0 - u) / 0.012) : 1.0;
      t += e.strength * (1.0 - 0.55 * f) * fade * rise * Stroke(v - e.y, width);
    }
  }
  return std::clamp(t, 0.0, 1.0);
}

// The icon's drawing at any size: intensity and coverage (0 outside the
// rounded tile, 1 inside) of pixel (x, y), averaged over 4 x 4 samples.
struct IconPixel {
  double intensity;
  double coverage;
  double border;  // 1 on the tile's dark rim
};

IconPixel IconAt(int x, int y, int size) {
  static const std::vector<Echo> echoes{{0.30, 0.08, 0.40, 0.86, 0.56, 1.0}};
  const double radius = 0.16, rim = std::max(1.0 / size, 0.02);
  const double minWidth = 0.9 / size;
  double intensity = 0, coverage = 0, border = 0;
  constexpr int n = 4;
  for (int sy = 0; sy < n; ++sy) {
    for (int sx = 0; sx < n; ++sx) {
      const double u = (x + (sx + 0.5) / n) / size, v = (y + (sy + 0.5) / n) / size;
      // Signed distance to the rounded square's edge (negative inside).
      const double qx = std::abs(u - 0.5) - (0.5 - radius), qy = std::abs(v - 0.5) - (0.5 - radius);
      const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
      if (outside > 0) continue;
      coverage += 1;
      if (outside > -rim) border += 1;
      intensity += Spectrogram(u, v, echoes, 0.56, minWidth, 9, 0.10, 7);
    }
  }
  if (coverage == 0) return {0, 0, 0};
  return {intensity / coverage, coverage / (n * n), border / coverage};
}

constexpr Rgb RimColour{4, 6, 26};

// Written the same every time: strongest compression, no gamma, no time.
void Save(velt::TZUZIZI& png, const std::string& path) {
  png.Gamma = 0;
  png.UseCurrentTime = false;
  png.ModTime = {};
  png.CompressionLevel = 9;
  png.FilterMode = 0;
  png.SaveToFile(path);
}

// The icon in true colour with alpha (32-bit bitmap and 8-bit mask, 0 opaque).
void WriteTrueColourIcon(int size, const std::string& path) {
  velt::TZUZIZI png;
  png.ImageBitmap = Dib(size, size, PixelFormat::Bits32);
  png.MaskBitmap = Dib(size, size, PixelFormat::Bits8);
  std::vector<PaletteEntry> grey(256);
  for (int i = 0; i < 256; ++i) grey[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  png.MaskBitmap.SetPalette(grey);
  for (int y = 0; y < size; ++y) {
    uint8_t* row = png.ImageBitmap.ScanLine(y);
    uint8_t* mask = png.MaskBitmap.ScanLine(y);
    for (int x = 0; x < size; ++x) {
      const IconPixel p = IconAt(x, y, size);
      const Rgb c = ColourMap(p.intensity);
      const double k = p.border;
      const PaletteEntry e = Entry({c.r + (RimColour.r - c.r) * k, c.g + (RimColour.g - c.g) * k,
                                    c.b + (RimColour.b - c.b) * k});
      row[4 * x] = e.blue;
      row[4 * x + 1] = e.green;
      row[4 * x + 2] = e.red;
      mask[x] = static_cast<uint8_t>(std::lround(255 * (1 - p.coverage)));
    }
  }
  png.HasAlpha = true;
  Save(png, path);
}

// The 32 x 32 icon in 16 colours: 0 transparent, 1 the rim, 2 to 15 the
// colour map in 14 steps.
void WriteSixteenColourIcon(const std::string& path) {
  constexpr int size = 32, steps = 14;
  Dib image(size, size, PixelFormat::Bits4);
  std::vector<PaletteEntry> palette{{0, 0, 0, 0}, Entry(RimColour)};
  for (int i = 0; i < steps; ++i) palette.push_back(Entry(ColourMap(i / double(steps - 1))));
  image.SetPalette(palette);
  for (int y = 0; y < size; ++y) {
    uint8_t* row = image.ScanLine(y);
    for (int x = 0; x < size; ++x) {
      const IconPixel p = IconAt(x, y, size);
      int index = 0;
      if (p.coverage >= 0.5)
        index = p.border >= 0.5 ? 1 : 2 + static_cast<int>(std::lround(p.intensity * (steps - 1)));
      row[x / 2] = static_cast<uint8_t>(row[x / 2] | (x % 2 == 0 ? index << 4 : index));
    }
  }
  velt::TZUZIZI png;
  png.ImageBitmap = std::move(image);
  png.TransparentColor = velt::kPaletteIndexFlag | 0;
  Save(png, path);
}

// The About box's picture, 100 x 100 in 256 colours, laid out like a small
// observation image: a black header band with yellow minute ticks above the
// spectrum, one large echo with a long trail and two short ones.
void WriteProgramPicture(const std::string& path) {
  constexpr int size = 100, header = 14, ramp = 240;
  constexpr int black = 250, yellow = 251, grey = 252;
  Dib image(size, size, PixelFormat::Bits8);
  std::vector<PaletteEntry> palette(256);
  for (int i = 0; i < ramp; ++i) palette[size_t(i)] = Entry(ColourMap(i / double(ramp - 1)));
  palette[black] = Entry({0, 0, 0});
  palette[yellow] = Entry({255, 255, 0});
  palette[grey] = Entry({128, 128, 128});
  image.SetPalette(palette);

  const double carrier = 0.58;
  const std::vector<Echo> echoes{{0.22, 0.20, 0.30, 0.74, carrier, 1.0},
                                 {0.80, 0.36, 0.83, 0.88, carrier, 0.55},
                                 {0.09, 0.44, 0.11, 0.15, carrier, 0.45}};
  for (int y = 0; y < size; ++y) {
    uint8_t* row = image.ScanLine(y);
    for (int x = 0; x < size; ++x) {
      if (y < header) {
        // Minute ticks every 10 columns, longer every 50; the time line.
        const bool tick = x % 10 == 4 && y >= header - (x % 50 == 4 ? 8 : 4);
        row[x] = static_cast<uint8_t>(tick ? yellow : y == header - 1 ? grey : black);
        continue;
      }
      double sum = 0;
      constexpr int n = 4;
      for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx) {
          const double u = (x + (sx + 0.5) / n) / size, v = (y + (sy + 0.5) / n) / size;
          sum += Spectrogram(u, v, echoes, carrier, 1.0 / size, 50, 0.16, 11);
        }
      row[x] = static_cast<uint8_t>(std::lround(sum / (n * n) * (ramp - 1)));
    }
  }
  velt::TZUZIZI png;
  png.ImageBitmap = std::move(image);
  Save(png, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  try {
    WriteSixteenColourIcon(dir + "veltview-icon.png");
    WriteProgramPicture(dir + "veltview-picture.png");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
      WriteTrueColourIcon(size, dir + "veltview-" + std::to_string(size) + ".png");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
