#include "app/sample/sample_day.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "core/errors.h"
#include "png/byte_stream.h"
#include "png/png_writer.h"

namespace velt {

namespace {

namespace pal = sample_palette;

constexpr double kPi = 3.14159265358979323846;

// Row of a frequency in Hz, as the viewer computes it.
int RowOf(int hz) { return (1100 - hz) / 2 + 130; }

constexpr int kSpectrumTop = 100;     // 1160 Hz
constexpr int kSpectrumBottom = 680;  // 0 Hz, inclusive
constexpr int kTickRow = 91;          // rows 91..94: minute ticks

// Small, fast and reproducible: xorshift* with helpers.
class Random {
public:
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {
    if (state_ == 0) state_ = 1;
    for (int i = 0; i < 4; ++i) Next();
  }
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
  bool Chance(double p) { return Uniform() < p; }
  int Poisson(double mean) {
    double limit = std::exp(-mean), p = 1.0;
    int k = 0;
    while ((p *= Uniform()) > limit) ++k;
    return k;
  }

private:
  uint64_t state_;
};

// 3 x 5 glyphs for the labels: digits, '/', ':' (bit 2 is the left column).
constexpr uint8_t kGlyphs[12][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {1, 1, 2, 4, 4}, {0, 2, 0, 2, 0},
};

// The picture being drawn: intensities of the spectrum plus the index bitmap.
class Canvas {
public:
  Canvas(int width, int height) : dib(width, height, PixelFormat::Bits8) {}

  void Put(int x, int y, int index) {
    if (x >= 0 && y >= 0 && x < dib.Width() && y < dib.Height()) dib.ScanLine(y)[x] = static_cast<uint8_t>(index);
  }
  void Text(int x, int y, const std::string& text, int index) {
    for (char c : text) {
      int g = c >= '0' && c <= '9' ? c - '0' : c == '/' ? 10 : c == ':' ? 11 : -1;
      if (g >= 0)
        for (int r = 0; r < 5; ++r)
          for (int col = 0; col < 3; ++col)
            if (kGlyphs[g][r] & (4 >> col))
              for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) Put(x + col * 2 + dx, y + r * 2 + dy, index);
      x += 8;
    }
  }

  Dib dib;
};

// Added brightness of the spectrum, in ramp steps, per pixel of the data area.
class Spectrum {
public:
  Spectrum(int columns, int rows) : columns_(columns), rows_(rows), level_(static_cast<size_t>(columns) * rows, 0.f) {}
  void Add(int column, int row, float v) {
    if (column >= 0 && row >= 0 && column < columns_ && row < rows_) {
      float& cell = level_[static_cast<size_t>(row) * columns_ + column];
      cell = std::max(cell, v);
    }
  }
  float At(int column, int row) const { return level_[static_cast<size_t>(row) * columns_ + column]; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

private:
  int columns_, rows_;
  std::vector<float> level_;
};

// A short meteor echo: a bright streak a few seconds wide, tall in
// frequency, fading from its first column.
void AddShortEcho(Spectrum& s, Random& rng, int column) {
  double centre = rng.Range(900, 1050);
  double halfHeight = rng.Range(12, 70);  // Hz
  double peak = rng.Range(70, 200);
  int width = rng.Chance(0.6) ? rng.Int(1, 2) : rng.Int(3, 5);
  double slant = rng.Range(-6, 2);  // Hz per second: the head moves a little
  for (int t = 0; t < width; ++t) {
    double fade = std::exp(-t / (0.4 + width * 0.5));
    double c = centre + slant * t;
    for (double hz = c - 2.2 * halfHeight; hz <= c + 2.2 * halfHeight; hz += 2) {
      double d = (hz - c) / halfHeight;
      double v = peak * fade * std::exp(-d * d) * rng.Range(0.75, 1.0);
      if (v > 8) s.Add(column + t, RowOf(static_cast<int>(hz)) - kSpectrumTop, static_cast<float>(v));
    }
  }
}

// A long echo: tens of seconds, narrower, drifting in frequency and fading
// in and out; it starts with a broad head like a short echo.
void AddLongEcho(Spectrum& s, Random& rng, int column) {
  AddShortEcho(s, rng, column);
  double centre = rng.Range(930, 1030);
  double drift = rng.Range(-1.2, 1.2);  // Hz per second
  int duration = rng.Int(15, 80);
  double peak = rng.Range(110, 190);
  double fadePeriod = rng.Range(4, 14);
  double phase = rng.Range(0, 2 * kPi);
  for (int t = 0; t < duration; ++t) {
    double life = 1.0 - static_cast<double>(t) / duration;
    double fading = 0.8 + 0.2 * std::sin(phase + 2 * kPi * t / fadePeriod);
    double halfHeight = 6 + t * 0.25;  // spreads as the trail diffuses
    double c = centre + drift * t + 4 * std::sin(t / 9.0 + phase);
    for (double hz = c - 2.5 * halfHeight; hz <= c + 2.5 * halfHeight; hz += 2) {
      double d = (hz - c) / halfHeight;
      double v = peak * std::sqrt(life) * fading * std::exp(-d * d) * rng.Range(0.8, 1.0);
      if (v > 8) s.Add(column + t, RowOf(static_cast<int>(hz)) - kSpectrumTop, static_cast<float>(v));
    }
  }
}

// An aircraft reflection: a thin line drifting slowly for minutes.
void AddAircraft(Spectrum& s, Random& rng, int column) {
  double hz = rng.Range(700, 1100);
  double slope = rng.Range(-0.8, 0.8);
  int duration = rng.Int(90, 240);
  for (int t = 0; t < duration; ++t) {
    double v = 60 + 40 * std::sin(t / 7.0) * std::sin(t / 23.0);
    int row = RowOf(static_cast<int>(hz + slope * t)) - kSpectrumTop;
    s.Add(column + t, row, static_cast<float>(v));
    s.Add(column + t, row + 1, static_cast<float>(v * 0.5));
  }
}

}  // namespace

std::vector<PaletteEntry> SamplePalette() {
  std::vector<PaletteEntry> palette(256);
  // Ramp stops: position, red, green, blue.
  struct Stop {
    double at;
    int r, g, b;
  };
  const Stop stops[] = {{0.00, 0, 0, 24},    {0.22, 0, 0, 110},   {0.40, 0, 60, 230},  {0.55, 0, 190, 255},
                        {0.68, 40, 255, 90}, {0.80, 250, 240, 0}, {0.92, 255, 60, 0}, {1.00, 255, 255, 255}};
  for (int i = 0; i < pal::RampSize; ++i) {
    double x = static_cast<double>(i) / (pal::RampSize - 1);
    size_t k = 0;
    while (k + 2 < std::size(stops) && x > stops[k + 1].at) ++k;
    const Stop& a = stops[k];
    const Stop& b = stops[k + 1];
    double f = (x - a.at) / (b.at - a.at);
    auto mix = [f](int u, int v) { return static_cast<uint8_t>(std::lround(u + (v - u) * f)); };
    palette[i] = {mix(a.b, b.b), mix(a.g, b.g), mix(a.r, b.r), 0};
  }
  palette[pal::Black] = {0, 0, 0, 0};
  palette[pal::Yellow] = {0, 255, 255, 0};  // blue, green, red
  palette[pal::Grey] = {128, 128, 128, 0};
  palette[pal::White] = {255, 255, 255, 0};
  return palette;
}

Dib MakeSpectrogram(const SpectrogramOptions& o) {
  if (o.Width < 629 || o.Height < 400) throw std::invalid_argument("a spectrogram needs at least 629 x 400 pixels");
  Canvas canvas(o.Width, o.Height);
  canvas.dib.SetPalette(SamplePalette());
  Random rng(o.Seed);
  Dib& dib = canvas.dib;
  std::fill(dib.ScanLine(0), dib.ScanLine(0) + static_cast<size_t>(dib.Stride()) * dib.Height(), uint8_t(pal::Black));

  const int slotStart = o.SlotStartColumn;
  const int dataStart = slotStart + 60 * std::clamp(o.StartMinute, 0, 9);
  const int dataEnd = std::min(slotStart + 600, o.Width);  // exclusive
  const int bottom = std::min(kSpectrumBottom, o.Height - 1);
  const int rows = bottom - kSpectrumTop + 1;

  // Echoes, in columns of the slot (0 = the slot's first second).
  Spectrum echoes(600, rows);
  double diurnal = 0.55 + 0.45 * std::cos((o.Hour - 6) / 24.0 * 2 * kPi);  // most at dawn
  int shorts = rng.Poisson(32 * diurnal * o.EchoRate);
  int longs = rng.Poisson(1.6 * diurnal * o.EchoRate);
  for (int i = 0; i < shorts; ++i) AddShortEcho(echoes, rng, rng.Int(0, 599));
  for (int i = 0; i < longs; ++i) AddLongEcho(echoes, rng, rng.Int(0, 560));
  if (rng.Chance(0.08)) AddAircraft(echoes, rng, rng.Int(0, 400));
  // Interference: a few broadband clicks across the whole band.
  std::vector<int> clicks;
  for (int i = rng.Poisson(0.8); i > 0; --i) clicks.push_back(rng.Int(0, 599));

  // Receiver pass band: a little brighter in the middle, rolling off at the edges.
  std::vector<double> floorOfRow(static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r) {
    double hz = 1100 - 2.0 * (r + kSpectrumTop - 130);
    double edge = std::min(std::max(hz - 150, 0.0), std::max(1150 - hz, 0.0));
    floorOfRow[static_cast<size_t>(r)] = 34 + 10 * std::tanh(edge / 120.0) + 3 * std::sin(hz / 37.0);
  }
  // Speckle: the power of noise in one FFT bin is exponentially distributed;
  // in dB that is a long tail towards bright. Drawn from a table of 4096
  // equally likely values.
  static const std::vector<double> speckleTable = [] {
    std::vector<double> t(4096);
    for (size_t i = 0; i < t.size(); ++i) t[i] = 28.0 * std::log10(-std::log((i + 0.5) / t.size()));
    return t;
  }();
  const int carrierRow = RowOf(800) - kSpectrumTop;
  const int humRow = RowOf(50) - kSpectrumTop;

  for (int x = std::max(dataStart, 0); x < dataEnd; ++x) {
    int t = x - slotStart;
    double gain = 4 * std::sin(t / 53.0 + o.Seed) + 2 * std::sin(t / 11.0);  // slow fading of the noise floor
    bool click = std::find(clicks.begin(), clicks.end(), t) != clicks.end();
    for (int r = 0; r < rows; ++r) {
      double speckle = speckleTable[rng.Next() >> 52];
      double v = floorOfRow[static_cast<size_t>(r)] + gain + speckle;
      if (std::abs(r - carrierRow) <= 1) v = std::max(v, (r == carrierRow ? 165.0 : 95.0) + rng.Range(-8, 8));
      if (r == humRow) v = std::max(v, 110.0 + rng.Range(-10, 10));
      if (click) v = std::max(v, 80.0 + rng.Range(0, 50));
      v = std::max(v, v * 0.3 + echoes.At(t, r) + floorOfRow[static_cast<size_t>(r)] * 0.7);
      int index = std::clamp(static_cast<int>(v), 0, pal::RampSize - 1);
      dib.ScanLine(kSpectrumTop + r)[x] = static_cast<uint8_t>(index);
    }
  }

  // Frame and frequency scale: every 100 Hz a tick right of the spectrum,
  // labelled every 200 Hz.
  for (int x = slotStart - 1; x <= std::min(slotStart + 600, o.Width - 1); ++x) {
    canvas.Put(x, kSpectrumTop - 1, pal::Grey);
    canvas.Put(x, bottom + 1, pal::Grey);
  }
  for (int y = kSpectrumTop - 1; y <= bottom + 1; ++y) {
    canvas.Put(slotStart - 1, y, pal::Grey);
    canvas.Put(slotStart + 600, y, pal::Grey);
  }
  for (int hz = 100; hz <= 1100; hz += 100) {
    int y = RowOf(hz);
    for (int dx = 1; dx <= (hz % 200 == 0 ? 6 : 3); ++dx) canvas.Put(slotStart + 600 + dx, y, pal::Grey);
    if (hz % 200 == 0) canvas.Text(slotStart + 610, y - 5, std::to_string(hz), pal::White);
  }

  // Time scale in the header band: a grey base line, ten-second ticks, and
  // yellow minute ticks in rows 91..94; the tick one minute after the
  // slot's start has the black pixel in row 91 that the viewer looks for.
  for (int x = slotStart; x <= std::min(slotStart + 600, o.Width - 1); ++x) canvas.Put(x, 95, pal::Grey);
  for (int s = 0; s <= 600; s += 10) {
    int x = slotStart + s;
    if (s % 60 == 0) {
      for (int y = kTickRow; y <= kTickRow + 3; ++y) canvas.Put(x, y, pal::Yellow);
      if (s == 60) canvas.Put(x, kTickRow, pal::Black);
    } else {
      canvas.Put(x, 94, pal::Grey);
    }
  }
  canvas.Text(slotStart, 40, o.Label, pal::White);
  return dib;
}

std::string SampleFileName(const std::string& date, int slot) {
  char name[32];
  std::snprintf(name, sizeof name, "%s%02d%02d.png", date.c_str(), slot / 6, (slot % 6) * 10);
  return name;
}

std::vector<std::string> MakeSampleDay(const std::string& directory, const SampleDayOptions& options) {
  if (options.Date.size() != 6 || options.Date.find_first_not_of("0123456789") != std::string::npos)
    throw std::invalid_argument("the date must be YYMMDD");
  const int images = std::clamp(options.Images, 0, 144);
  const int year = 2000 + std::stoi(options.Date.substr(0, 2));
  const int month = std::stoi(options.Date.substr(2, 2));
  const int day = std::stoi(options.Date.substr(4, 2));
  Random daySeeds(options.Seed);

  std::vector<std::string> names;
  for (int slot = 0; slot < images; ++slot) {
    uint64_t seed = daySeeds.Next();
    // A few recordings began minutes into their slot (after a restart).
    int startMinute = slot % 37 == 5 ? 1 + static_cast<int>(seed % 5) : 0;
    SpectrogramOptions so;
    so.Width = options.Width;
    so.Height = options.Height;
    so.Seed = static_cast<uint32_t>(seed >> 32);
    so.Hour = slot / 6;
    so.StartMinute = startMinute;
    char label[32];
    std::snprintf(label, sizeof label, "%04d/%02d/%02d %02d:%02d", year, month, day, slot / 6, (slot % 6) * 10 + startMinute);
    so.Label = label;
    so.SlotStartColumn = 18 + static_cast<int>((seed >> 8) % 5) - 2;  // the FFT frames start within a few seconds
    Dib picture = MakeSpectrogram(so);

    std::string name = SampleFileName(options.Date, slot);
    name[9] = static_cast<char>('0' + startMinute);
    std::string path = directory.empty() ? name : directory + "/" + name;

    TZUZIZIWriteStream writer;
    writer.CompressionLevel = options.CompressionLevel;
    writer.Gamma = 0.45455;
    // Stamped with the end of the recording, so the files are the same on every run.
    int end = slot * 10 + 10;
    PngTime written{static_cast<uint16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day),
                    static_cast<uint8_t>(end / 60), static_cast<uint8_t>(end % 60), 0};
    if (end == 1440) written.Hour = 23, written.Minute = 59, written.Second = 59;
    writer.UseCurrentTime = false;
    writer.ModTime = &written;
    FileStream file(path, FileStream::Mode::Create);
    writer.EncodeFromBitmap(picture, file);
    file.Close();
    names.push_back(name);
  }
  return names;
}

}  // namespace velt
