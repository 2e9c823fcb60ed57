/*
 * Implements the buffered reader: BeginRead fixes the readable span and either points straight at
 * the source's memory or fills a 64 KiB buffer, the Read and Skip methods consume that window
 * through Ensure and Refill, and EndRead seeks the source to just after the consumed bytes.
 * Position counts bytes consumed from StartPos and never passes Limit; for a file source the input
 * itself stands BufLeft bytes ahead of Position. Progress is split into phases that share 99
 * points, and 100 is sent at the end. DecodeToBitmap wraps one decode and undoes its setup through
 * a scope guard whatever happens.
 */
#include "png/read_stream.h"

#include "png/sfunc.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace velt {

void TGLDCustomReadStream::BeginRead(ByteStream& source, int32_t length) {
  Input = &source;
  StartPos = source.Position();
  int64_t available = source.Size() - StartPos;
  // A positive length is taken as given and cut to the memory below only for in-memory sources;
  // otherwise everything from the current position is readable, clamped to 0..2^31-1 so a huge
  // source still yields a valid Limit.
  if (length > 0)
    Limit = length;
  else
    Limit = static_cast<int32_t>(std::clamp<int64_t>(available, 0, 0x7FFFFFFF));
  Position = 0;
  Stopped = false;
  EndError = false;
  BufLeft = 0;
  BufCursor = nullptr;
  // An empty span, or a source already at its end, makes every later read fail at once.
  if (Limit <= 0) {
    EndError = true;
    return;
  }
  const uint8_t* memory = source.Memory();
  inMemory_ = memory != nullptr;
  if (inMemory_) {
    // Never read beyond the memory, whatever length the caller asked for.
    if (Limit > available) Limit = static_cast<int32_t>(std::max<int64_t>(available, 0));
    BufCursor = memory + StartPos;
    BufLeft = Limit;
  } else {
    // The buffer is made once and kept until EndRead frees it.
    if (!Buffer) Buffer = std::make_unique<uint8_t[]>(kStreamBufferSize);
    Refill(0);
  }
  MacBinaryFound = false;
  // A MacBinary header is recognised by a zero first byte and a zero byte 74, and skipped by
  // starting at offset 128; Limit is not reduced, so those 128 bytes count against it.
  if (CheckMacBinary && Limit > 128 && BufLeft > 128 && BufCursor[0] == 0 && BufCursor[74] == 0) {
    MacBinaryFound = true;
    BufCursor += 128;
    BufLeft -= 128;
    Position = 128;
  }
}

void TGLDCustomReadStream::EndRead() {
  Buffer.reset();
  BufLeft = 0;
  BufCursor = nullptr;
  // Seeking to StartPos + Position gives back any read-ahead still in the buffer.
  if (Input) Input->Seek(StartPos + Position);
}

void TGLDCustomReadStream::Refill(int32_t keep) {
  if (inMemory_) return;  // the whole source is already at hand
  // The input stands keep bytes past Position, so Limit - Position - keep is what may still be
  // fetched; e.g. Limit 1000, Position 900 and keep 3 read at most 97 bytes.
  int32_t want = std::min<int32_t>(kStreamBufferSize - keep, Limit - Position - keep);
  if (want < 0) want = 0;
  Input->ReadBuffer(Buffer.get() + keep, want);
  BufLeft = keep + want;
  BufCursor = Buffer.get();
}

bool TGLDCustomReadStream::Ensure(int32_t n) {
  if (EndError || Stopped) return false;
  if (int64_t{Position} + n > Limit) {
    EndError = true;
    return false;
  }
  // For an in-memory source BufLeft always equals Limit - Position, so this branch, which needs
  // Buffer, is reached only for file sources.
  if (BufLeft < n) {
    // Move the buffered rest to the front and top it up.
    std::memmove(Buffer.get(), BufCursor, static_cast<size_t>(BufLeft));
    Refill(BufLeft);
    if (BufLeft < n) {
      EndError = true;
      return false;
    }
  }
  return true;
}

uint8_t TGLDCustomReadStream::ReadByte() {
  if (!Ensure(1)) return 0;
  uint8_t v = BufCursor[0];
  BufCursor += 1;
  BufLeft -= 1;
  Position += 1;
  return v;
}

uint16_t TGLDCustomReadStream::ReadWordBE() {
  if (!Ensure(2)) return 0;
  uint16_t v = static_cast<uint16_t>(BufCursor[0] << 8 | BufCursor[1]);
  BufCursor += 2;
  BufLeft -= 2;
  Position += 2;
  return v;
}

uint32_t TGLDCustomReadStream::ReadLongBE() {
  if (!Ensure(4)) return 0;
  uint32_t v = uint32_t(BufCursor[0]) << 24 | uint32_t(BufCursor[1]) << 16 | uint32_t(BufCursor[2]) << 8 | BufCursor[3];
  BufCursor += 4;
  BufLeft -= 4;
  Position += 4;
  return v;
}

void TGLDCustomReadStream::ReadBlock(void* dest, int32_t count) {
  if (EndError || Stopped) return;
  if (count <= 0) {
    Stopped = true;
    return;
  }
  if (int64_t{Position} + count > Limit) {
    EndError = true;
    return;
  }
  auto* out = static_cast<uint8_t*>(dest);
  int32_t first = std::min(count, BufLeft);
  std::memcpy(out, BufCursor, static_cast<size_t>(first));
  BufCursor += first;
  BufLeft -= first;
  Position += first;
  out += first;
  int32_t rest = count - first;
  if (rest == 0) return;
  // Only a file source gets here: an in-memory one holds all of Limit.
  if (rest > kStreamBufferSize - 1) {
    int32_t direct = rest - kStreamBufferSize;
    Input->ReadBuffer(out, direct);
    Position += direct;
    out += direct;
    rest -= direct;
  }
  Refill(0);
  if (BufLeft < rest) {
    EndError = true;
    return;
  }
  std::memcpy(out, BufCursor, static_cast<size_t>(rest));
  BufCursor += rest;
  BufLeft -= rest;
  Position += rest;
}

void TGLDCustomReadStream::SkipBytes(int32_t count) {
  if (EndError || Stopped) return;
  // A zero count stops the stream, just as a zero-length ReadBlock does.
  if (int64_t{Position} + count > Limit || count < 0) {
    EndError = true;
    return;
  }
  if (count == 0) {
    Stopped = true;
    return;
  }
  if (count <= BufLeft) {
    BufCursor += count;
    BufLeft -= count;
  } else {
    // Only the part not yet buffered is skipped in the source; the buffer is left empty and the
    // next read refills it.
    Input->SeekBy(count - BufLeft);
    BufLeft = 0;
    BufCursor = Buffer.get();
  }
  Position += count;
}

void TGLDCustomReadStream::ResetProgress() {
  ProgressBase = ProgressLast = PhaseSpan = 0;
  // 99 points are shared among the phases; 100 is sent only by EndProgress.
  ProgressLeft = 99;
  Stopped = DoProgress(0);
}

void TGLDCustomReadStream::BeginPhase(int32_t mode, int32_t total, int32_t percent) {
  // The previous phase is closed by adding its span to the base and taking it from what is left.
  ProgressBase += PhaseSpan;
  ProgressLast = ProgressBase;
  ProgressLeft -= PhaseSpan;
  PhaseMode = mode;
  if (mode == 0) {
    PhaseTotal = Limit;
    PhaseStart = Position;
  } else {
    PhaseTotal = total;
  }
  // Keeps UpdateProgress from dividing by zero.
  if (PhaseTotal == 0) PhaseTotal = 1;
  // E.g. with 99 left, percent 50 gives a span of 49, and a following phase given 0 gets the
  // remaining 50.
  PhaseSpan = (percent >= 1 && percent <= 99) ? percent * ProgressLeft / 100 : ProgressLeft;
}

void TGLDCustomReadStream::UpdateProgress(int32_t count) {
  int64_t value;
  if (PhaseMode == 0)
    value = int64_t{PhaseSpan} * (Position - PhaseStart) / PhaseTotal;
  else
    value = count >= PhaseTotal ? PhaseSpan : int64_t{count} * PhaseSpan / PhaseTotal;
  // Reporting only when the overall value rises means at most one DoProgress call per point; e.g.
  // span 49, total 200 and count 100 give 24 above the base.
  if (ProgressBase + value > ProgressLast) {
    ProgressLast = static_cast<int32_t>(ProgressBase + value);
    if (PhaseMode != 0) PhaseCount = count;
    Stopped = DoProgress(ProgressLast);
  }
}

void TGLDCustomReadStream::EndProgress() { Stopped = DoProgress(100); }

PaletteEntry* TGLDCustomGraphicReadStream::PaletteBuffer() {
  if (!Palette) Palette = std::make_unique<PaletteEntry[]>(256);
  return Palette.get();
}

bool TGLDCustomGraphicReadStream::DoProgress(int percent) {
  if (HeaderOnly || !Bitmap || !Bitmap->OnProgress) return false;
  ProgressStage stage = percent == 0 ? ProgressStage::Starting
                        : (percent >= 1 && percent <= 99) ? ProgressStage::Running
                                                          : ProgressStage::Ending;
  if (stage == ProgressStage::Ending) percent = 100;
  // The handler may not ask for a stop.
  Bitmap->OnProgress(*Bitmap, stage, percent, false, Rect{}, ProgressMessage);
  return false;
}

void TGLDCustomGraphicReadStream::DecodeToBitmap(Dib* bitmap, ByteStream& source, int32_t length) {
  Bitmap = bitmap;
  HeaderOnly = bitmap == nullptr;
  Dib::ChangeEvent savedChange;
  if (bitmap) savedChange = std::exchange(bitmap->OnChange, nullptr);
  // The guard's destructor runs on return and when BeginRead or DecodeImage throws: it leaves the
  // source behind the bytes consumed, drops the palette so the next decode starts without one, and
  // gives the bitmap its OnChange back.
  struct Finish {
    TGLDCustomGraphicReadStream& self;
    Dib* bitmap;
    Dib::ChangeEvent& saved;
    ~Finish() {
      try {
        self.EndRead();
      } catch (...) {
        // A source that cannot seek back is not worth a second error.
      }
      self.Palette.reset();
      if (bitmap) bitmap->OnChange = std::move(saved);
    }
  } finish{*this, bitmap, savedChange};
  BeginRead(source, length);
  // Metadata is reset on each decode so nothing carries over from a previous file.
  Comment.clear();
  PaletteCount = 0;
  PhysUnit = 0;
  PhysX = PhysY = 0;
  DecodeImage();
}

void TGLDCustomGraphicReadStream::PrepareBitmap() {
  if (HeaderOnly) return;
  Bitmap->Clear();
  Bitmap->SetTransparent(false);
  Bitmap->SetPixelFormat(FormatOfBits(BitsPerPixel));
  Bitmap->SetSize(Width, Height);
  // A palette is set only when the decoder called PaletteBuffer.
  if (Palette) Bitmap->SetPalette(MakePalette(Palette.get(), PaletteCount));
}

}  // namespace velt
