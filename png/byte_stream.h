#pragma once
// Sources and targets of the PNG codec. A ByteStream is a seekable run of
// bytes; the codec reads and writes it only in large blocks through its own
// 64 KiB buffers. An in-memory stream exposes its bytes (Memory()), and the
// reader then decodes straight from them without copying.
//
// Failures of the stream itself (a file that cannot be opened, a short read,
// a failed write) are thrown as FileError and pass through the codec
// unchanged.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/errors.h"

namespace velt {

class ByteStream {
public:
  virtual ~ByteStream() = default;

  virtual int64_t Size() = 0;
  virtual int64_t Position() = 0;
  // Absolute position; beyond the end is allowed (a later write extends).
  virtual void Seek(int64_t position) = 0;
  // Up to count bytes; returns how many were read (0 at the end).
  virtual int64_t Read(void* dest, int64_t count) = 0;
  // All count bytes or a FileError.
  virtual void Write(const void* src, int64_t count) = 0;
  // The whole content when the stream lives in memory, else nullptr.
  virtual const uint8_t* Memory() const { return nullptr; }

  // Exactly count bytes or a FileError.
  void ReadBuffer(void* dest, int64_t count);
  // Relative seek from the current position.
  void SeekBy(int64_t offset) { Seek(Position() + offset); }
};

// A growable stream held in memory. Either it owns its bytes (writing
// allowed), or it views a caller's block, which must outlive it (reading only).
class MemoryStream : public ByteStream {
public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<uint8_t> bytes);
  // A read-only view of a caller's bytes.
  MemoryStream(const void* data, size_t size);

  int64_t Size() override { return static_cast<int64_t>(size()); }
  int64_t Position() override { return position_; }
  void Seek(int64_t position) override;
  int64_t Read(void* dest, int64_t count) override;
  void Write(const void* src, int64_t count) override;
  const uint8_t* Memory() const override { return view_ ? view_ : owned_.data(); }

  // The bytes written or held (a copy for a view).
  std::vector<uint8_t> Bytes() const;
  const std::vector<uint8_t>& Owned() const { return owned_; }
  void Clear();

private:
  size_t size() const { return view_ ? viewSize_ : owned_.size(); }

  std::vector<uint8_t> owned_;
  const uint8_t* view_ = nullptr;
  size_t viewSize_ = 0;
  int64_t position_ = 0;
};

// A file on disk. Read opens an existing file for reading; Create creates it
// or truncates it and opens it for writing.
class FileStream : public ByteStream {
public:
  enum class Mode { Read, Create };
  FileStream(const std::string& path, Mode mode);
  ~FileStream() override;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  int64_t Size() override;
  int64_t Position() override;
  void Seek(int64_t position) override;
  int64_t Read(void* dest, int64_t count) override;
  void Write(const void* src, int64_t count) override;

  const std::string& Path() const { return path_; }
  // Flushes and closes; a failure to write the last bytes is thrown here
  // (the destructor closes quietly).
  void Close();

private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace velt
