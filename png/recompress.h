#pragma once
// Re-saving one image file with the strongest deflate level, safely: the new
// file is written beside the old one under a temporary name
// ("<name>.tmpXXXXXX", which the "*.png" listing never shows), flushed to
// disk, and only then renamed over the original. A failure at any point (a
// full disk, a killed process) leaves the original as it was.
//
// An image whose re-encoding would lose information is left untouched and
// the result says why; the caller decides how to tell the user. Before the
// rename, the new file is decoded again and compared with the old one
// (pixels, alpha, transparency and the metadata the writer keeps), so a
// file is never replaced by one that shows something else.

#include <cstdint>
#include <string>

namespace velt {

enum class RecompressOutcome {
  Recompressed,
  SixteenBitSamples,    // the writer keeps 8 bits of each sample
  PartialPaletteAlpha,  // the writer drops palette alpha other than one fully transparent entry
  TransformedRows,      // rows changed by a row transform the program cannot undo
  WouldChangeImage,     // the re-decoded image differs from the original
};

struct RecompressResult {
  RecompressOutcome Outcome = RecompressOutcome::Recompressed;
  int64_t OldSize = 0;  // bytes of the file before
  int64_t NewSize = 0;  // bytes after; 0 when the file was left untouched
  bool Saved() const { return Outcome == RecompressOutcome::Recompressed; }
};

// Why a file was left untouched, in the program's language (0 Japanese,
// 1 English); empty for a recompressed file.
std::string RecompressReason(RecompressOutcome outcome, int language);

// Loads path with TZUZIZI and re-saves it with CompressionLevel 9 and every
// other option at its default; the metadata read from the file is written
// back (tIME becomes the time of saving). The file keeps its permission
// bits. Throws EZUZIZI (a file that cannot be decoded; the message starts
// with the path) or FileError (reading, a file without write permission,
// writing, renaming), in which case the original is unchanged and no
// temporary file is left.
RecompressResult RecompressImage(const std::string& path);

}  // namespace velt
