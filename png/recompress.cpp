/*
 * Re-saves one PNG at deflate level 9 only when the encoder can reproduce it. RecompressImage
 * loads the file and refuses 16-bit samples, palette alpha that hides some pixel, and rows changed
 * by a row transform; it then encodes unfiltered and, if that is larger than the file, with the
 * adaptive filter. The result is decoded again and compared through SameImage before
 * WriteFileBytes replaces the file. The helpers in the anonymous namespace do the comparisons and
 * the error wrapping, and RemoveStaleTemporaries deletes temporaries whose target is a ".png"
 * name.
 */
#include "png/recompress.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "core/safe_file.h"
#include "png/byte_stream.h"
#include "png/zuzizi.h"

namespace velt {

namespace {

bool SamePixels(const Dib& a, const Dib& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  const int width = a.Width();
  if (a.Format() == b.Format() && a.Palette() == b.Palette()) {
    // Same layout: whole bytes first, then the pixels of a partly used last byte.
    const int64_t bits = int64_t{width} * a.BitsPerPixel();
    const size_t whole = static_cast<size_t>(bits / 8);
    for (int y = 0; y < a.Height(); ++y) {
      if (std::memcmp(a.ScanLine(y), b.ScanLine(y), whole) != 0) return false;
      // E.g. width 5 at 4 bits per pixel gives 20 bits: bytes 0..1 (pixels 0..3) go through memcmp
      // and pixel 4 by index, since the unused bits of the last byte need not match. A row ending
      // on a byte boundary skips this loop.
      for (int x = static_cast<int>(whole * 8 / a.BitsPerPixel()); x < width && bits % 8; ++x)
        if (a.IndexAt(x, y) != b.IndexAt(x, y)) return false;
    }
    return true;
  }
  // Different layouts are compared colour by colour.
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < width; ++x)
      if (a.ColorAt(x, y) != b.ColorAt(x, y)) return false;
  return true;
}

bool SameMask(const Dib& a, const Dib& b, int width, int height) {
  // A mask that is not 8 bits or is smaller than the image never counts as the same.
  if (a.Width() < width || b.Width() < width || a.Height() < height || b.Height() < height) return false;
  if (a.BitsPerPixel() != 8 || b.BitsPerPixel() != 8) return false;
  for (int y = 0; y < height; ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<size_t>(width)) != 0) return false;
  return true;
}

// Everything the reader reports of a file except its time stamp.
bool SameImage(const TZUZIZI& a, const TZUZIZI& b) {
  const Dib& imageA = a.EffectiveImage();
  const Dib& imageB = b.EffectiveImage();
  if (!SamePixels(imageA, imageB)) return false;
  if (a.HasAlpha != b.HasAlpha) return false;
  // The masks matter only when both images have alpha.
  if (a.HasAlpha && !SameMask(a.EffectiveMask(), b.EffectiveMask(), imageA.Width(), imageA.Height())) return false;
  // Gamma is rounded to five decimals first, so differences below 1/100000 do not count.
  return a.TransparentColor == b.TransparentColor && a.BackgroundColor == b.BackgroundColor &&
         a.Transparent() == b.Transparent() && a.Grayscale == b.Grayscale && a.Interlaced == b.Interlaced &&
         a.Comment == b.Comment && std::lround(a.Gamma * 100000) == std::lround(b.Gamma * 100000) &&
         a.PhysUnit == b.PhysUnit && a.PhysX == b.PhysX && a.PhysY == b.PhysY &&
         a.SignificantBits == b.SignificantBits && a.Primaries == b.Primaries && a.GifExtension == b.GifExtension;
}

// An 8-bit alpha mask in which every pixel is opaque (0).
bool Opaque(const Dib& mask, int width, int height) {
  // A mask of another depth or smaller than the image is not taken as opaque, so its alpha is kept
  // and the file refused.
  if (mask.BitsPerPixel() != 8 || mask.Width() < width || mask.Height() < height) return false;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = mask.ScanLine(y);
    if (std::any_of(row, row + width, [](uint8_t a) { return a != 0; })) return false;
  }
  return true;
}

MemoryStream Encode(TZUZIZI& png, const std::string& path) {
  MemoryStream encoded;
  try {
    png.SaveToStream(encoded);
  } catch (const EZUZIZI& e) {
    // The path goes in front so the caller can tell which file failed.
    throw EZUZIZI(path + ": " + e.what());
  }
  return encoded;
}

// The temporary file of a save of an image ("*.png", any case).
bool IsTemporaryOfImage(const std::string& name) {
  const std::string target = TemporaryTarget(name);
  // A target of four or fewer characters, ".png" alone included, is not taken as an image name.
  if (target.size() <= 4) return false;
  std::string tail = target.substr(target.size() - 4);
  std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return tail == ".png";
}

}  // namespace

std::string RecompressReason(RecompressOutcome outcome, int language) {
  switch (outcome) {
    case RecompressOutcome::Recompressed:
    case RecompressOutcome::AlreadySmaller: return {};
    case RecompressOutcome::SixteenBitSamples: return PickText(msg::RecompressSixteenBit, language);
    case RecompressOutcome::PartialPaletteAlpha: return PickText(msg::RecompressPaletteAlpha, language);
    case RecompressOutcome::TransformedRows: return PickText(msg::RecompressTransformedRows, language);
    case RecompressOutcome::WouldChangeImage: return PickText(msg::RecompressWouldChange, language);
  }
  // Reached only by a value outside the enumerators.
  return {};
}

RecompressResult RecompressImage(const std::string& path) {
  struct stat original;
  if (stat(path.c_str(), &original) != 0) throw FileError::FromErrno(path);

  RecompressResult result;
  result.OldSize = original.st_size;
  TZUZIZI png;
  bool transformed = false;
  // The reader asking for a row key is taken as a sign that rows were changed by a row transform;
  // the key itself is left as it is.
  png.OnNeedKey = [&](TZUZIZIReadStream&, std::string&) { transformed = true; };
  try {
    png.LoadFromFile(path);
  } catch (const EZUZIZI& e) {
    throw EZUZIZI(path + ": " + e.what());
  }
  if (png.Empty()) throw EZUZIZI(path + ": no image data");

  const bool paletteImage = !png.Grayscale && png.EffectiveImage().BitsPerPixel() <= 8;
  // A palette alpha table that leaves every pixel opaque (its entries all
  // 255) shows nothing that dropping it would lose.
  if (png.HasAlpha && paletteImage && Opaque(png.EffectiveMask(), png.Width(), png.Height())) png.HasAlpha = false;
  // The checks run in this order, so a 16-bit file reports that reason even when other refusals
  // apply too; any refusal returns before anything is encoded, with NewSize 0.
  const bool sixteenBit = png.BitDepth == 16 || png.BitDepth == 48;
  if (sixteenBit) result.Outcome = RecompressOutcome::SixteenBitSamples;
  else if (png.HasAlpha && paletteImage) result.Outcome = RecompressOutcome::PartialPaletteAlpha;
  else if (transformed) result.Outcome = RecompressOutcome::TransformedRows;
  if (!result.Saved()) return result;

  // The reader ends each comment with CR LF; without this the comment would
  // grow by a line end every time the file is recompressed.
  const std::string loadedComment = png.Comment;
  if (png.Comment.size() >= 2 && png.Comment.compare(png.Comment.size() - 2, 2, "\r\n") == 0)
    png.Comment.resize(png.Comment.size() - 2);
  png.CompressionLevel = 9;
  png.FilterMode = 1;
  MemoryStream encoded = Encode(png, path);
  // A result the same size as the old file is still written.
  if (encoded.Size() > result.OldSize) {
    // Unfiltered rows lose against a file whose writer filtered them.
    png.FilterMode = 0;
    MemoryStream adaptive = Encode(png, path);
    if (adaptive.Size() > result.OldSize) {
      result.Outcome = RecompressOutcome::AlreadySmaller;
      return result;
    }
    encoded = std::move(adaptive);
    result.FilterMode = 0;
  }
  // The loaded comment, CR LF included, is put back before the comparison, because the check
  // decode ends its comment with CR LF just as the first load did.
  png.Comment = loadedComment;

  TZUZIZI check;
  try {
    MemoryStream again(encoded.Memory(), static_cast<size_t>(encoded.Size()));
    // A copy that cannot be decoded is a refusal, not an error.
    check.LoadFromStream(again);
  } catch (const EZUZIZI&) {
    result.Outcome = RecompressOutcome::WouldChangeImage;
    return result;
  }
  if (!SameImage(png, check)) {
    result.Outcome = RecompressOutcome::WouldChangeImage;
    return result;
  }

  const std::vector<uint8_t>& bytes = encoded.Owned();
  WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  result.NewSize = encoded.Size();
  return result;
}

int RemoveStaleTemporaries(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  // A directory that cannot be opened counts as none removed.
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryOfImage(name)) continue;
    const std::string path = directory + "/" + name;
    struct stat st;
    // lstat does not follow links, so only a regular file of that name is removed, never a link or
    // a directory; a failed unlink is skipped and not counted.
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace velt
