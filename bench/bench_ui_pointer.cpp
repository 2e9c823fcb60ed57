// Cost of following one pointer move over the middle strip: remove the old
// cursor lines and ticks, draw the new ones across the three strips, and the
// magnifier around the pointer. The reference is the magnifier alone (the
// 30 x 30 square enlarged four times with its overlay), in the same run.
//
// The picture is a 720 x 720 spectrogram-sized bitmap; the strips and the
// magnifier have their opening sizes. No window is made: the tracker draws on
// the same bitmaps the window's controls show.

#include <benchmark/benchmark.h>

#include <QImage>

#include "ui/display.h"
#include "ui/pointer.h"

namespace {

QImage Noise(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  uint32_t v = 12345;
  for (int y = 0; y < size.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      v = v * 1664525u + 1013904223u;
      row[x] = 0xff000000u | (v >> 8);
    }
  }
  return image;
}

struct Bitmaps final : velt::PointerHost {
  QImage picture = Noise({720, 720});
  QImage top = Noise(velt::StripTopSize), middle = Noise(velt::StripMiddleSize), bottom = Noise(velt::StripBottomSize);
  QImage view = Noise(velt::MagnifierSize);
  QImage overlay = velt::MakeViewBitmap(velt::MagnifierSize, 10, 0);

  QImage& Bitmap(velt::PointerSource c) override {
    switch (c) {
      case velt::PointerSource::StripTop: return top;
      case velt::PointerSource::StripMiddle: return middle;
      case velt::PointerSource::StripBottom: return bottom;
      default: return picture;
    }
  }
  QSize ControlSize(velt::PointerSource c) const override {
    switch (c) {
      case velt::PointerSource::StripTop: return velt::StripTopSize;
      case velt::PointerSource::StripMiddle: return velt::StripMiddleSize;
      case velt::PointerSource::StripBottom: return velt::StripBottomSize;
      default: return {629, 400};
    }
  }
  void BitmapChanged(velt::PointerSource) override {}
  std::string SlotText() const override { return "2026/12/13 00:20"; }
  int TimeMarkX() const override { return 78; }
  int LineStep() const override { return 10; }
  bool FiveMinuteMode() const override { return false; }
  void ShowReadout(const std::string&) override {}
  void UpdateMagnifier(velt::PointerSource sender, int px, int py) override { Magnify(sender, px, py); }
  void SwitchLineStep() override {}

  void Magnify(velt::PointerSource sender, int px, int py) {
    velt::MagnifierInput in;
    in.source = sender;
    in.px = px;
    in.py = py;
    in.topRow = velt::FrequencyRow(1050);
    in.bottomRow = velt::FrequencyRow(900);
    velt::DrawMagnifier(picture, velt::MagnifierOrigin(in, picture.size()), overlay, view);
  }
};

void BM_PointerMove(benchmark::State& state) {
  Bitmaps bitmaps;
  velt::PointerTracker tracker(bitmaps);
  tracker.StripMove(velt::PointerSource::StripMiddle, {}, 0, 0);  // the first move only arms
  int x = 0;
  for (auto _ : state) {
    x = (x + 7) % 629;
    tracker.StripMove(velt::PointerSource::StripMiddle, {}, x, 40);
    benchmark::DoNotOptimize(bitmaps.middle.constBits());
  }
}
BENCHMARK(BM_PointerMove);

void BM_PointerMoveMagnifierOnly(benchmark::State& state) {
  Bitmaps bitmaps;
  int x = 0;
  for (auto _ : state) {
    x = (x + 7) % 629;
    bitmaps.Magnify(velt::PointerSource::StripMiddle, x, 40);
    benchmark::DoNotOptimize(bitmaps.view.constBits());
  }
}
BENCHMARK(BM_PointerMoveMagnifierOnly);

}  // namespace
