#pragma once
// Re-saving one image file with the strongest deflate level, safely: the new
// file goes through the program's safe save (core/safe_file.h), written
// beside the old one under a hidden temporary name that the "*.png" listing
// never shows, flushed to disk, and only then renamed over the original. A
// failure at any point (a full disk, a killed process) leaves the original
// as it was.
//
// An image whose re-encoding would lose information is left untouched and
// the result says why; the caller decides how to tell the user. Before the
// rename, the new file is decoded again and compared with the old one
// (pixels, alpha, transparency and the metadata the writer keeps), so a
// file is never replaced by one that shows something else.
//
// A re-save never makes a file bigger. The rows are written unfiltered, as
// the program always wrote them; when that comes out larger than the file
// (a file whose writer filtered its rows), the adaptive filter is tried, and
// when that is larger too the file stays as it is, which counts as done.

#include <cstdint>
#include <string>

namespace velt {

enum class RecompressOutcome {
  Recompressed,
  AlreadySmaller,       // every re-save would be larger: left as it is, which counts as done
  SixteenBitSamples,    // the writer keeps 8 bits of each sample
  PartialPaletteAlpha,  // the writer drops palette alpha other than one fully transparent entry
  TransformedRows,      // rows changed by a row transform the program cannot undo
  WouldChangeImage,     // the re-decoded image differs from the original
};

// Left untouched because a re-save would lose information.
constexpr bool IsRefusal(RecompressOutcome outcome) {
  return outcome != RecompressOutcome::Recompressed && outcome != RecompressOutcome::AlreadySmaller;
}

struct RecompressResult {
  RecompressOutcome Outcome = RecompressOutcome::Recompressed;
  int64_t OldSize = 0;    // bytes of the file before
  int64_t NewSize = 0;    // bytes after; 0 when the file was left untouched
  uint8_t FilterMode = 1; // the writer's filter mode of the new file: 1 None, 0 adaptive
  // The file was rewritten.
  bool Saved() const { return Outcome == RecompressOutcome::Recompressed; }
  // Nothing more to do for this file: rewritten, or already smaller.
  bool Done() const { return !IsRefusal(Outcome); }
};

// Why a refused file was left untouched, in the program's language
// (0 Japanese, 1 English); empty for a file that is done.
std::string RecompressReason(RecompressOutcome outcome, int language);

// Loads path with TZUZIZI and re-saves it with CompressionLevel 9 and every
// other option at its default; the metadata read from the file is written
// back (tIME becomes the time of saving). The file keeps its permission
// bits. A palette file whose transparency leaves every pixel opaque is
// re-saved without it. Throws EZUZIZI (a file that cannot be decoded; the message starts
// with the path) or FileError (reading, a file without write permission,
// writing, renaming), in which case the original is unchanged and no
// temporary file is left.
RecompressResult RecompressImage(const std::string& path);

// A temporary file that a killed save left behind is never shown as an
// image (its name is hidden and does not end in ".png"), but it takes room;
// this removes those of the images in directory ("*.png" names, any case)
// and returns how many it removed. A temporary that another run is writing at
// that moment is removed as well: that run's rename then fails and its
// original stays as it was.
int RemoveStaleTemporaries(const std::string& directory);

}  // namespace velt
