#pragma once
// The buffered reading side of the codec. TGLDCustomReadStream reads a
// bounded stretch of a ByteStream through a 64 KiB buffer (or straight from
// the memory of an in-memory stream) and hands out bytes, blocks and
// big-endian integers. It never throws on its own: reading past the limit
// sets EndError and yields zeros, a zero-length read or skip sets Stopped,
// and once either flag is set every read does nothing and returns 0. The
// format decoder decides what that means.
//
// TGLDCustomGraphicReadStream binds the stream to a target bitmap and reports
// progress through the bitmap's OnProgress event.

#include <cstdint>
#include <memory>
#include <string>

#include "png/byte_stream.h"
#include "png/dib.h"

namespace velt {

inline constexpr int kStreamBufferSize = 65536;

class TGLDCustomReadStream {
public:
  TGLDCustomReadStream() = default;
  virtual ~TGLDCustomReadStream() = default;
  TGLDCustomReadStream(const TGLDCustomReadStream&) = delete;
  TGLDCustomReadStream& operator=(const TGLDCustomReadStream&) = delete;

  // Progress, split into phases (see BeginPhase).
  int32_t ProgressBase = 0;
  int32_t ProgressLast = 0;
  int32_t PhaseSpan = 0;
  int32_t ProgressLeft = 99;
  int32_t PhaseTotal = 1;
  int32_t PhaseMode = 0;  // 0 measured by stream position, 1 by a count
  int32_t PhaseStart = 0;
  int32_t PhaseCount = 0;

  int32_t Limit = 0;     // bytes that may be read from StartPos
  int32_t Position = 0;  // bytes consumed since StartPos
  const uint8_t* BufCursor = nullptr;
  std::unique_ptr<uint8_t[]> Buffer;  // 64 KiB, none for in-memory sources
  int32_t BufLeft = 0;
  int64_t StartPos = 0;
  bool Stopped = false;
  bool EndError = false;
  bool CheckMacBinary = false;
  bool MacBinaryFound = false;
  ByteStream* Input = nullptr;

  // Reports a percentage; returns true to ask for a stop.
  virtual bool DoProgress(int /*percent*/) { return false; }

  // length <= 0 reads to the end of the source.
  void BeginRead(ByteStream& source, int32_t length);
  // Frees the buffer and leaves the source just behind the bytes consumed.
  void EndRead();
  void Refill(int32_t keep);

  uint8_t ReadByte();
  uint16_t ReadWordBE();
  uint32_t ReadLongBE();
  void ReadBlock(void* dest, int32_t count);
  void SkipBytes(int32_t count);
  // Bytes that may still be read before Limit.
  int32_t Remaining() const { return Limit - Position; }

  void ResetProgress();
  void BeginPhase(int32_t mode, int32_t total, int32_t percent);
  void UpdateProgress(int32_t count);
  void EndProgress();

protected:
  // Makes at least n bytes (n <= 4) available at BufCursor.
  bool Ensure(int32_t n);
  bool inMemory_ = false;
};

class TGLDCustomGraphicReadStream : public TGLDCustomReadStream {
public:
  TGLDCustomGraphicReadStream() { CheckMacBinary = true; }

  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitsPerPixel = 24;  // of the target bitmap: 1, 4, 8, 15, 16, 24, 32
  int32_t BitDepth = 0;       // as the file format reads it
  int32_t PaletteCount = 0;
  uint8_t PhysUnit = 0;
  int32_t PhysX = 0;
  int32_t PhysY = 0;
  std::string Comment;
  Dib* Bitmap = nullptr;  // not owned
  // 256 entries (blue, green, red, 0), made on first use by PaletteBuffer().
  std::unique_ptr<PaletteEntry[]> Palette;
  std::string ProgressMessage;
  bool HeaderOnly = false;

  PaletteEntry* PaletteBuffer();

  bool DoProgress(int percent) override;
  // Decodes the source into the bitmap (nullptr: read the header only).
  // length <= 0 reads to the end of the source. The bitmap's OnChange is
  // detached while decoding and restored afterwards, also on failure.
  void DecodeToBitmap(Dib* bitmap, ByteStream& source, int32_t length);

protected:
  virtual void DecodeImage() = 0;
  virtual void PrepareBitmap();
};

}  // namespace velt
