#pragma once
// Sample observation data: spectrogram images as the observing station's FFT
// program writes them, one 8-bit palette PNG per ten-minute slot, named
// YYMMDDhhmm.png. Everything is deterministic from a seed, so tests and
// benchmarks can make the same directory again.
//
// Picture layout (what the viewer relies on):
//   - one column per second; the slot's ten minutes are the 600 columns from
//     SlotStartColumn (about 18, a few seconds of jitter per file);
//   - frequency f Hz at row (1100 - f) div 2 + 130 (1100 Hz row 130, 0 Hz
//     row 680); the spectrum fills rows 100 to 680;
//   - header band rows 0..99 with the time scale: yellow minute ticks in rows
//     91..94, and the tick one minute after the slot's start carries a black
//     pixel in row 91 (the viewer's time mark);
//   - a recording that started minutes into its slot (file minute not ending
//     in 0) shows no spectrum before its start.

#include <cstdint>
#include <string>
#include <vector>

#include "png/dib.h"

namespace velt {

struct SpectrogramOptions {
  int Width = 720;   // at least 629 for the viewer's strips
  int Height = 720;  // at least 400
  uint32_t Seed = 1;
  int Hour = 0;              // hour of the day: the echo rate follows the diurnal variation
  int StartMinute = 0;       // minutes into the slot at which recording began (0..9)
  int SlotStartColumn = 18;  // column of the slot's first second
  double EchoRate = 1.0;     // multiplies the number of echoes
  std::string Label;         // shown in the header band, e.g. "2026/12/13 00:00"
};

// Palette indices with a fixed meaning in the sample images.
namespace sample_palette {
inline constexpr int RampSize = 240;  // 0..239: the spectrum colour ramp, dark blue to white
inline constexpr int Black = 250;
inline constexpr int Yellow = 251;
inline constexpr int Grey = 252;
inline constexpr int White = 253;
}  // namespace sample_palette

// The 256-entry palette of the sample images.
std::vector<PaletteEntry> SamplePalette();

// One spectrogram of one ten-minute slot.
Dib MakeSpectrogram(const SpectrogramOptions& options);

struct SampleDayOptions {
  std::string Date = "261213";  // YYMMDD
  int Images = 144;             // the first N ten-minute slots of the day (at most 144)
  int Width = 720;
  int Height = 720;
  uint32_t Seed = 1;
  int CompressionLevel = -1;    // as the FFT program saves: zlib's default
};

// Writes the images into directory (which must exist) and returns their
// names in time order. A few slots start at a minute other than 0 (slots
// 5, 42, 79 and 116 of the day). Throws FileError or EZUZIZI on failure.
std::vector<std::string> MakeSampleDay(const std::string& directory, const SampleDayOptions& options);

// The name of slot i (0..143) of a day: YYMMDDhhmm.png.
std::string SampleFileName(const std::string& date, int slot);

}  // namespace velt
