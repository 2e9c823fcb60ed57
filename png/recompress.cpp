#include "png/recompress.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/messages.h"
#include "png/byte_stream.h"
#include "png/zuzizi.h"

namespace velt {

namespace {

// The temporary file of a re-save: the target's name followed by this and
// mkstemp's six letters or digits.
constexpr char kTemporaryInfix[] = ".tmp";
constexpr size_t kTemporaryRandom = 6;

bool SamePixels(const Dib& a, const Dib& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  const int width = a.Width();
  if (a.Format() == b.Format() && a.Palette() == b.Palette()) {
    // Same layout: whole bytes first, then the pixels of a partly used last byte.
    const int64_t bits = int64_t{width} * a.BitsPerPixel();
    const size_t whole = static_cast<size_t>(bits / 8);
    for (int y = 0; y < a.Height(); ++y) {
      if (std::memcmp(a.ScanLine(y), b.ScanLine(y), whole) != 0) return false;
      for (int x = static_cast<int>(whole * 8 / a.BitsPerPixel()); x < width && bits % 8; ++x)
        if (a.IndexAt(x, y) != b.IndexAt(x, y)) return false;
    }
    return true;
  }
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < width; ++x)
      if (a.ColorAt(x, y) != b.ColorAt(x, y)) return false;
  return true;
}

bool SameMask(const Dib& a, const Dib& b, int width, int height) {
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
  if (a.HasAlpha && !SameMask(a.EffectiveMask(), b.EffectiveMask(), imageA.Width(), imageA.Height())) return false;
  return a.TransparentColor == b.TransparentColor && a.BackgroundColor == b.BackgroundColor &&
         a.Transparent() == b.Transparent() && a.Grayscale == b.Grayscale && a.Interlaced == b.Interlaced &&
         a.Comment == b.Comment && std::lround(a.Gamma * 100000) == std::lround(b.Gamma * 100000) &&
         a.PhysUnit == b.PhysUnit && a.PhysX == b.PhysX && a.PhysY == b.PhysY &&
         a.SignificantBits == b.SignificantBits && a.Primaries == b.Primaries && a.GifExtension == b.GifExtension;
}

// An 8-bit alpha mask in which every pixel is opaque (0).
bool Opaque(const Dib& mask, int width, int height) {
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
    throw EZUZIZI(path + ": " + e.what());
  }
  return encoded;
}

bool EndsWithNoCase(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != tail[i]) return false;
  return true;
}

// "<image>.png.tmp" and six letters or digits.
bool IsTemporaryOfImage(const std::string& name) {
  const size_t infix = sizeof kTemporaryInfix - 1;
  if (name.size() < infix + kTemporaryRandom + 1) return false;
  const size_t random = name.size() - kTemporaryRandom;
  if (!std::all_of(name.begin() + random, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
    return false;
  if (name.compare(random - infix, infix, kTemporaryInfix) != 0) return false;
  const std::string image = name.substr(0, random - infix);
  return image.size() > 4 && EndsWithNoCase(image, ".png");
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file a name stands for: a symbolic link is followed, so that the
// link stays a link and its target is what gets replaced.
std::string RealFile(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) throw FileError::FromErrno(path);
    return resolved;
  }
  return path;
}

// Writes bytes to a new temporary file beside target, with target's
// permission bits, flushed to disk, and renames it over target.
void ReplaceFile(const std::string& target, const struct stat& original, const std::vector<uint8_t>& bytes) {
  // A file its owner made read-only stays as it is, as it would when
  // rewritten in place: the rename alone would only ask for a writable
  // directory.
  if (access(target.c_str(), W_OK) != 0) throw FileError::FromErrno(target);
  std::string pattern = target + kTemporaryInfix + std::string(kTemporaryRandom, 'X');
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) throw FileError::FromErrno(target);
  const std::string temp(name.data());
  auto fail = [&](int err) {
    if (fd >= 0) close(fd);
    unlink(temp.c_str());
    throw FileError::FromErrno(target, err);
  };
  if (fchmod(fd, original.st_mode & 07777) != 0) fail(errno);
  if (fchown(fd, original.st_uid, original.st_gid) != 0) {
    // Not permitted for another owner's file: the new file is ours, as any
    // file this user writes.
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) fail(errno);
  int closing = close(fd);
  fd = -1;
  if (closing != 0) fail(errno);
  if (rename(temp.c_str(), target.c_str()) != 0) fail(errno);
  // Make the rename itself durable; the file is already complete either way.
  int dir = open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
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
  return {};
}

RecompressResult RecompressImage(const std::string& path) {
  const std::string target = RealFile(path);
  struct stat original;
  if (stat(target.c_str(), &original) != 0) throw FileError::FromErrno(path);

  RecompressResult result;
  result.OldSize = original.st_size;
  TZUZIZI png;
  bool transformed = false;
  png.OnNeedKey = [&](TZUZIZIReadStream&, std::string&) { transformed = true; };
  try {
    png.LoadFromFile(target);
  } catch (const EZUZIZI& e) {
    throw EZUZIZI(path + ": " + e.what());
  }
  if (png.Empty()) throw EZUZIZI(path + ": no image data");

  const bool paletteImage = !png.Grayscale && png.EffectiveImage().BitsPerPixel() <= 8;
  // A palette alpha table that leaves every pixel opaque (its entries all
  // 255) shows nothing that dropping it would lose.
  if (png.HasAlpha && paletteImage && Opaque(png.EffectiveMask(), png.Width(), png.Height())) png.HasAlpha = false;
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
  png.Comment = loadedComment;

  TZUZIZI check;
  try {
    MemoryStream again(encoded.Memory(), static_cast<size_t>(encoded.Size()));
    check.LoadFromStream(again);
  } catch (const EZUZIZI&) {
    result.Outcome = RecompressOutcome::WouldChangeImage;
    return result;
  }
  if (!SameImage(png, check)) {
    result.Outcome = RecompressOutcome::WouldChangeImage;
    return result;
  }

  ReplaceFile(target, original, encoded.Owned());
  result.NewSize = encoded.Size();
  return result;
}

int RemoveStaleTemporaries(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryOfImage(name)) continue;
    const std::string path = directory + "/" + name;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace velt
