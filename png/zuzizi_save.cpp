// Saving of TZUZIZI: the graphic's settings and metadata handed to the
// encoder, TZUZIZIWriteStream (png/png_writer.h).

#include "png/png_writer.h"
#include "png/zuzizi.h"

namespace velt {

namespace {

// Hands the graphic's progress handler to the bitmap being encoded and gives
// the bitmap its own back afterwards, also when encoding fails.
class LentProgress {
public:
  LentProgress(Dib& bitmap, const Dib::ProgressEvent& handler) : bitmap_(bitmap), lent_(static_cast<bool>(handler)) {
    if (lent_) {
      own_ = std::move(bitmap_.OnProgress);
      bitmap_.OnProgress = handler;
    }
  }
  ~LentProgress() {
    if (lent_) bitmap_.OnProgress = std::move(own_);
  }
  LentProgress(const LentProgress&) = delete;
  LentProgress& operator=(const LentProgress&) = delete;

private:
  Dib& bitmap_;
  bool lent_;
  Dib::ProgressEvent own_;
};

}  // namespace

void TZUZIZI::SetIdatSize(int32_t size) {
  CheckIdatSize(size);
  idatSize_ = size;
}

void TZUZIZI::SaveToStream(ByteStream& stream) {
  TZUZIZIWriteStream writer;
  writer.CompressionLevel = CompressionLevel;
  writer.FilterMode = FilterMode;
  writer.SetIdatSize(idatSize_);
  writer.Interlace = Interlaced;
  writer.Grayscale = Grayscale;
  writer.Comment = Comment;
  writer.BackgroundColor = BackgroundColor;
  writer.TransparentColor = TransparentColor;
  writer.Gamma = Gamma;
  writer.SignificantBits = SignificantBits;
  writer.PhysUnit = PhysUnit;
  writer.PhysX = PhysX;
  writer.PhysY = PhysY;
  writer.UseCurrentTime = UseCurrentTime;
  writer.ModTime = &ModTime;
  writer.Primaries = &Primaries;
  writer.GifExtension = &GifExtension;
  writer.OnEncodeRow = OnEncodeRow;
  writer.RowKey = RowKey;
  if (HasAlpha) writer.SetMask(&EffectiveMask());
  Dib& image = EffectiveImage();
  LentProgress lent(image, OnProgress);
  writer.EncodeFromBitmap(image, stream);
}

void TZUZIZI::SaveToFile(const std::string& name) {
  FileStream file(name, FileStream::Mode::Create);
  SaveToStream(file);
  file.Close();
}

void TZUZIZI::WriteData(ByteStream& stream) {
  if (ImageBitmap.Empty()) return;
  TZUZIZIWriteStream writer;
  writer.Interlace = 0;
  writer.Grayscale = Grayscale;
  writer.Comment = Comment;
  writer.BackgroundColor = BackgroundColor;
  writer.TransparentColor = TransparentColor;
  writer.Gamma = Gamma;
  writer.SignificantBits = SignificantBits;
  writer.PhysUnit = PhysUnit;
  writer.PhysX = PhysX;
  writer.PhysY = PhysY;
  writer.UseCurrentTime = true;
  writer.Primaries = &Primaries;
  writer.GifExtension = &GifExtension;
  if (HasAlpha) writer.SetMask(&EffectiveMask());
  Dib& image = EffectiveImage();
  LentProgress lent(image, OnProgress);
  writer.EncodeFromBitmap(image, stream);
}

}  // namespace velt
