/*
 * Byte streams for the PNG reader: ReadBuffer fills a count by looping over Read, MemoryStream
 * either owns a growable vector or views caller memory read-only, and FileStream wraps unbuffered
 * stdio and reports failures as FileError naming the path.
 */
#include "png/byte_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velt {

void ByteStream::ReadBuffer(void* dest, int64_t count) {
  auto* out = static_cast<uint8_t*>(dest);
  while (count > 0) {
    int64_t n = Read(out, count);
    // Read may return fewer bytes than asked, hence the loop; a zero or negative return means the
    // data ended before count was reached, and throws.
    if (n <= 0) throw VeltError("Stream read error");
    out += n;
    count -= n;
  }
}

MemoryStream::MemoryStream(std::vector<uint8_t> bytes) : owned_(std::move(bytes)) {}

MemoryStream::MemoryStream(const void* data, size_t size)
    : view_(static_cast<const uint8_t*>(data)), viewSize_(size) {
  // An empty view still counts as a view: writing to it is refused.
  if (!view_) view_ = reinterpret_cast<const uint8_t*>("");
}

// Negative positions clamp to zero; a position past the end is kept, and Read then returns 0.
void MemoryStream::Seek(int64_t position) { position_ = std::max<int64_t>(0, position); }

int64_t MemoryStream::Read(void* dest, int64_t count) {
  int64_t size = Size();
  if (count <= 0 || position_ >= size) return 0;
  // With size 10, position 8 and count 5, two bytes are copied.
  int64_t n = std::min(count, size - position_);
  std::memcpy(dest, Memory() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

void MemoryStream::Write(const void* src, int64_t count) {
  if (view_) throw VeltError("Stream write error");
  if (count <= 0) return;
  // Writing past the end grows the vector, and resize zero-fills any gap: size 4, position 6,
  // count 2 gives size 8 with bytes 4 and 5 zero.
  size_t end = static_cast<size_t>(position_ + count);
  if (end > owned_.size()) owned_.resize(end);
  std::memcpy(owned_.data() + position_, src, static_cast<size_t>(count));
  position_ += count;
}

std::vector<uint8_t> MemoryStream::Bytes() const {
  // Either mode returns a copy.
  if (!view_) return owned_;
  return std::vector<uint8_t>(view_, view_ + viewSize_);
}

void MemoryStream::Clear() {
  owned_.clear();
  // Clearing turns even a view into an empty owning stream, which accepts writes.
  view_ = nullptr;
  viewSize_ = 0;
  position_ = 0;
}

FileStream::FileStream(const std::string& path, Mode mode) : path_(path) {
  file_ = std::fopen(path.c_str(), mode == Mode::Read ? "rb" : "wb");
  if (!file_) throw FileError::FromErrno(path);
  // Our own streams buffer in 64 KiB blocks; a second buffer would only copy.
  std::setvbuf(file_, nullptr, _IONBF, 0);
}

FileStream::~FileStream() {
  // A failing close here goes unreported; Close reports it.
  if (file_) std::fclose(file_);
}

void FileStream::Close() {
  if (!file_) return;
  std::FILE* f = file_;
  // file_ is cleared before fclose, so the destructor never closes the handle again, even when
  // Close throws.
  file_ = nullptr;
  if (std::fclose(f) != 0) throw FileError::FromErrno(path_);
}

int64_t FileStream::Size() {
  if (!file_) return 0;
  // The current position is restored after measuring, so Size leaves reading where it was.
  int64_t here = Position();
  if (fseeko(file_, 0, SEEK_END) != 0) throw FileError::FromErrno(path_);
  int64_t size = ftello(file_);
  if (fseeko(file_, here, SEEK_SET) != 0) throw FileError::FromErrno(path_);
  return size;
}

int64_t FileStream::Position() {
  if (!file_) return 0;
  int64_t pos = ftello(file_);
  if (pos < 0) throw FileError::FromErrno(path_);
  return pos;
}

void FileStream::Seek(int64_t position) {
  if (!file_ || fseeko(file_, std::max<int64_t>(0, position), SEEK_SET) != 0) throw FileError::FromErrno(path_);
}

int64_t FileStream::Read(void* dest, int64_t count) {
  if (!file_ || count <= 0) return 0;
  size_t n = std::fread(dest, 1, static_cast<size_t>(count), file_);
  // A short count without a stream error is end of file and is returned as is.
  if (n < static_cast<size_t>(count) && std::ferror(file_)) throw FileError::FromErrno(path_);
  return static_cast<int64_t>(n);
}

void FileStream::Write(const void* src, int64_t count) {
  if (count <= 0) return;
  // Unlike Read, which returns 0 on a closed stream, Write throws.
  if (!file_) throw FileError(path_, std::strerror(EBADF));
  if (std::fwrite(src, 1, static_cast<size_t>(count), file_) != static_cast<size_t>(count))
    throw FileError::FromErrno(path_);
}

}  // namespace velt
