#pragma once
// The writing half of the codec's byte layer. An encoder never hands single
// bytes to its target: everything goes through a 65,536-byte buffer that is
// written out in blocks of at most 65,535 bytes, and blocks of 65,520 bytes
// or more (whole IDAT payloads with a large chunk size) go straight to the
// target without being copied.
//
// Progress is counted in phases: each phase is given a share of the
// percentage still left and reports through DoProgress only when the
// overall percentage has grown.

#include <cstdint>
#include <memory>
#include <string>

#include "png/byte_stream.h"
#include "png/dib.h"

namespace velt {

class TGLDCustomWriteStream {
public:
  static constexpr int BufferSize = 65536;
  // Blocks at least this long bypass the buffer.
  static constexpr int DirectBlockSize = 65520;

  TGLDCustomWriteStream();
  virtual ~TGLDCustomWriteStream();
  TGLDCustomWriteStream(const TGLDCustomWriteStream&) = delete;
  TGLDCustomWriteStream& operator=(const TGLDCustomWriteStream&) = delete;

  void BeginWrite(ByteStream& target);
  // A zero count is the stop request of the byte layer: it sets Stopped and
  // every later write does nothing.
  void WriteBlock(const void* src, int64_t count);
  void WriteLongBE(uint32_t value);
  // Hands the buffered bytes to the target; its write failures propagate.
  void FlushBuffer();

  void ResetProgress();
  // Write streams always count: total is the quantity that makes 100 % of
  // the phase, percent its share of what is left (1..99; else all of it).
  void BeginPhase(int mode, int32_t total, int32_t percent);
  void UpdateProgress(int32_t count);
  void EndProgress();

  // The progress hook; true asks the stream to stop.
  virtual bool DoProgress(int /*percent*/) { return false; }

  int32_t ProgressBase = 0;
  int32_t ProgressLast = 0;
  int32_t PhaseSpan = 0;
  int32_t ProgressLeft = 99;
  int32_t PhaseTotal = 1;
  int32_t PhaseMode = 1;
  int64_t BytesWritten = 0;
  int32_t BufUsed = 0;
  ByteStream* Target = nullptr;
  bool Stopped = false;

protected:
  uint8_t* Buffer() { return buffer_.get(); }

private:
  std::unique_ptr<uint8_t[]> buffer_;
};

// A write stream bound to the bitmap it encodes. Progress goes to the
// bitmap's OnProgress event; the event cannot ask for a stop.
class TGLDCustomGraphicWriteStream : public TGLDCustomWriteStream {
public:
  bool DoProgress(int percent) override;

  // BeginWrite, EncodeImage, FlushBuffer.
  void EncodeFromBitmap(const Dib& bitmap, ByteStream& target);

  std::string ProgressMessage;
  const Dib* Bitmap = nullptr;

protected:
  virtual void EncodeImage() = 0;
};

}  // namespace velt
