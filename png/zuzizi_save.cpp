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

// Saving and WriteData hand the encoder the same picture: the metadata read
// from the file, and the mask when the picture has alpha.
void EncodePicture(TZUZIZI& png, TZUZIZIWriteStream& writer, ByteStream& stream) {
  writer.Grayscale = png.Grayscale;
  writer.Comment = png.Comment;
  writer.BackgroundColor = png.BackgroundColor;
  writer.TransparentColor = png.TransparentColor;
  writer.Gamma = png.Gamma;
  writer.SignificantBits = png.SignificantBits;
  writer.PhysUnit = png.PhysUnit;
  writer.PhysX = png.PhysX;
  writer.PhysY = png.PhysY;
  writer.ModTime = &png.ModTime;
  writer.Primaries = &png.Primaries;
  writer.GifExtension = &png.GifExtension;
  if (png.HasAlpha) writer.SetMask(&png.EffectiveMask());
  Dib& image = png.EffectiveImage();
  LentProgress lent(image, png.OnProgress);
  writer.EncodeFromBitmap(image, stream);
}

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
  writer.UseCurrentTime = UseCurrentTime;
  writer.OnEncodeRow = OnEncodeRow;
  writer.RowKey = RowKey;
  EncodePicture(*this, writer, stream);
}

void TZUZIZI::SaveToFile(const std::string& name) {
  FileStream file(name, FileStream::Mode::Create);
  SaveToStream(file);
  file.Close();
}

void TZUZIZI::WriteData(ByteStream& stream) {
  if (ImageBitmap.Empty()) return;
  // The encoder's defaults for chunk size, level and filter; never
  // interlaced, always the current time, no row transform.
  TZUZIZIWriteStream writer;
  writer.Interlace = 0;
  writer.UseCurrentTime = true;
  EncodePicture(*this, writer, stream);
}

}  // namespace velt
