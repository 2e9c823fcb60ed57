/*
 * Buffers encoder output in a 64 KiB block that is flushed to the target ByteStream, and tracks
 * progress as a sequence of phases that split the 99 percent before completion. EncodeFromBitmap
 * runs a subclass's EncodeImage between BeginWrite and a final flush. The graphic subclass
 * forwards progress to the bitmap's OnProgress.
 */
#include "png/write_stream.h"

#include <cstring>

namespace velt {

TGLDCustomWriteStream::TGLDCustomWriteStream() : buffer_(new uint8_t[BufferSize]) {}

TGLDCustomWriteStream::~TGLDCustomWriteStream() = default;

void TGLDCustomWriteStream::BeginWrite(ByteStream& target) {
  Target = &target;
  BytesWritten = 0;
  BufUsed = 0;
}

void TGLDCustomWriteStream::WriteBlock(const void* src, int64_t count) {
  if (Stopped) return;
  if (count <= 0) {
    Stopped = true;
    return;
  }
  if (count < DirectBlockSize) {
    // Flushing once the sum passes 65,535 keeps the buffer below full; e.g. 60,000 buffered plus
    // 6,000 new flushes first, then copies.
    if (BufUsed + count > BufferSize - 1) FlushBuffer();
    std::memcpy(buffer_.get() + BufUsed, src, static_cast<size_t>(count));
    BufUsed += static_cast<int32_t>(count);
    return;
  }
  // The buffered bytes go out first so that the large block keeps its place in the byte order.
  FlushBuffer();
  Target->Write(src, count);
  BytesWritten += count;
}

void TGLDCustomWriteStream::WriteLongBE(uint32_t value) {
  if (Stopped) return;
  if (BufUsed + 4 > BufferSize - 1) FlushBuffer();
  uint8_t* p = buffer_.get() + BufUsed;
  p[0] = static_cast<uint8_t>(value >> 24);
  p[1] = static_cast<uint8_t>(value >> 16);
  p[2] = static_cast<uint8_t>(value >> 8);
  p[3] = static_cast<uint8_t>(value);
  BufUsed += 4;
}

void TGLDCustomWriteStream::FlushBuffer() {
  if (BufUsed <= 0) return;
  // Counted as written only once the target took the bytes; a failure
  // leaves them in the buffer and propagates.
  Target->Write(buffer_.get(), BufUsed);
  BytesWritten += BufUsed;
  BufUsed = 0;
}

void TGLDCustomWriteStream::ResetProgress() {
  ProgressBase = ProgressLast = PhaseSpan = 0;
  ProgressLeft = 99;
  // The hook's answer to 0 % sets Stopped, so a stop asked for here blocks every later write.
  Stopped = DoProgress(0);
}

void TGLDCustomWriteStream::BeginPhase(int /*mode*/, int32_t total, int32_t percent) {
  ProgressBase += PhaseSpan;
  ProgressLast = ProgressBase;
  ProgressLeft -= PhaseSpan;
  PhaseMode = 1;  // a write stream has no position to measure by
  PhaseTotal = total == 0 ? 1 : total;
  // e.g. after a reset, a phase with percent 50 gets 50 * 99 / 100 = 49; a following phase with
  // percent 0 starts at 49 and takes all 50 that are left.
  PhaseSpan = (percent >= 1 && percent <= 99) ? percent * ProgressLeft / 100 : ProgressLeft;
}

void TGLDCustomWriteStream::UpdateProgress(int32_t count) {
  // No clamp to the phase's share: a count beyond the total reports more.
  int64_t value = int64_t{count} * PhaseSpan / PhaseTotal;
  int64_t reached = ProgressBase + value;
  if (reached > ProgressLast) {
    ProgressLast = static_cast<int32_t>(reached);
    Stopped = DoProgress(ProgressLast);
  }
}

void TGLDCustomWriteStream::EndProgress() { Stopped = DoProgress(100); }

bool TGLDCustomGraphicWriteStream::DoProgress(int percent) {
  if (!Bitmap || !Bitmap->OnProgress) return false;
  ProgressStage stage = percent == 0                    ? ProgressStage::Starting
                        : (percent >= 1 && percent <= 99) ? ProgressStage::Running
                                                          : ProgressStage::Ending;
  if (stage == ProgressStage::Ending) percent = 100;
  // The bitmap is only the sender here; the encoder never changes it.
  Dib& sender = const_cast<Dib&>(*Bitmap);
  sender.OnProgress(sender, stage, percent, false, Rect{0, 0, 0, 0}, ProgressMessage);
  return false;
}

void TGLDCustomGraphicWriteStream::EncodeFromBitmap(const Dib& bitmap, ByteStream& target) {
  BeginWrite(target);
  Bitmap = &bitmap;
  EncodeImage();
  FlushBuffer();
}

}  // namespace velt
