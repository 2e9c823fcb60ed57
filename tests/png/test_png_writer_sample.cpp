// The sample observation day: names, picture layout and determinism.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/sample/sample_day.h"
#include "png/zuzizi.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

// The viewer's time-mark search: the first column of 21..100 with a black
// pixel in row 91 over yellow in rows 92..94; 78 when there is none.
int TimeMarkX(const Dib& picture) {
  for (int x = 21; x <= 100; ++x) {
    if (picture.ColorAt(x, 91) == 0 && picture.ColorAt(x, 92) == 0x00FFFF && picture.ColorAt(x, 93) == 0x00FFFF &&
        picture.ColorAt(x, 94) == 0x00FFFF)
      return x;
  }
  return 78;
}

int RowOf(int hz) { return (1100 - hz) / 2 + 130; }

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SampleDayTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("velt_sample_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST(Spectrogram, TimeMarkOneMinuteAfterTheSlotStart) {
  for (int start : {16, 18, 20, 40}) {
    SpectrogramOptions o;
    o.SlotStartColumn = start;
    o.Seed = uint32_t(start);
    Dib picture = MakeSpectrogram(o);
    EXPECT_EQ(picture.Width(), 720);
    EXPECT_EQ(picture.Height(), 720);
    EXPECT_EQ(picture.Format(), PixelFormat::Bits8);
    EXPECT_EQ(TimeMarkX(picture), start + 60);
  }
}

TEST(Spectrogram, EchoesStandInTheEchoBand) {
  SpectrogramOptions o;
  o.Hour = 6;  // the busiest hour
  o.EchoRate = 3;
  Dib picture = MakeSpectrogram(o);
  auto bright = [&](int fromHz, int toHz) {
    int n = 0;
    for (int y = RowOf(toHz); y <= RowOf(fromHz); ++y)
      for (int x = o.SlotStartColumn; x < o.SlotStartColumn + 600; ++x) n += picture.IndexAt(x, y) > 140;
    return n;
  };
  int band = bright(900, 1050);
  int quiet = bright(300, 450);  // a band without carrier or echoes, as wide
  EXPECT_GT(band, 400);
  EXPECT_LT(quiet * 20, band);
}

TEST(Spectrogram, LateRecordingShowsNoSpectrumBeforeItsStart) {
  SpectrogramOptions o;
  o.StartMinute = 3;
  Dib picture = MakeSpectrogram(o);
  for (int y = 100; y <= 680; y += 7) {
    EXPECT_EQ(picture.ColorAt(o.SlotStartColumn + 10, y), 0u) << y;
    EXPECT_EQ(picture.ColorAt(o.SlotStartColumn + 179, y), 0u) << y;
    EXPECT_NE(picture.ColorAt(o.SlotStartColumn + 181, y), 0u) << y;
  }
  EXPECT_EQ(TimeMarkX(picture), o.SlotStartColumn + 60);  // the time scale is the slot's
}

TEST(Spectrogram, SmallestPictureTheViewerTakes) {
  SpectrogramOptions o;
  o.Width = 629;
  o.Height = 400;
  Dib picture = MakeSpectrogram(o);
  EXPECT_EQ(TimeMarkX(picture), 78);
  o.Width = 628;
  EXPECT_THROW(MakeSpectrogram(o), std::invalid_argument);
}

TEST_F(SampleDayTest, OneDayOfNamedSlots) {
  SampleDayOptions o;
  o.Date = "261213";
  o.Width = 629;
  o.Height = 400;
  std::vector<std::string> names = MakeSampleDay(dir_.string(), o);
  ASSERT_EQ(names.size(), 144u);
  EXPECT_EQ(names.front(), "2612130000.png");
  EXPECT_EQ(names[1], "2612130010.png");
  EXPECT_EQ(names.back(), "2612132350.png");
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  int late = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(fs::exists(dir_ / names[i])) << names[i];
    // Same hour and ten-minute slot as slot i, whatever the last digit.
    EXPECT_EQ(names[i].substr(0, 9), SampleFileName("261213", int(i)).substr(0, 9));
    late += names[i][9] != '0';
  }
  EXPECT_EQ(late, 4);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 144);
}

TEST_F(SampleDayTest, FilesDecodeAndRepeatByteForByte) {
  SampleDayOptions o;
  o.Images = 6;
  std::vector<std::string> names = MakeSampleDay(dir_.string(), o);
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[5].substr(0, 9), "261213005");  // slot 5 began minutes late
  EXPECT_NE(names[5][9], '0');
  std::vector<uint8_t> first = FileBytes(dir_ / names[0]);
  TZUZIZI png;
  png.LoadFromFile((dir_ / names[0]).string());
  EXPECT_EQ(png.Width(), 720);
  EXPECT_EQ(png.ImageBitmap.Format(), PixelFormat::Bits8);
  EXPECT_EQ(png.Palette().size(), 256u);
  EXPECT_GE(TimeMarkX(png.ImageBitmap), 76);
  EXPECT_LE(TimeMarkX(png.ImageBitmap), 80);
  EXPECT_EQ(png.ModTime, (PngTime{2026, 12, 13, 0, 10, 0}));  // stamped with the slot's end

  fs::path again = dir_ / "again";
  fs::create_directories(again);
  MakeSampleDay(again.string(), o);
  EXPECT_EQ(FileBytes(again / names[0]), first);
  o.Seed = 2;
  fs::path other = dir_ / "other";
  fs::create_directories(other);
  MakeSampleDay(other.string(), o);
  EXPECT_NE(FileBytes(other / names[0]), first);
}

TEST_F(SampleDayTest, BadDateIsRefused) {
  SampleDayOptions o;
  o.Images = 1;
  for (const char* date : {"2612", "26121x", "2612131"}) {
    o.Date = date;
    EXPECT_THROW(MakeSampleDay(dir_.string(), o), std::invalid_argument) << date;
  }
  o.Date = "261213";
  EXPECT_THROW(MakeSampleDay((dir_ / "missing").string(), o), FileError);
}

}  // namespace
}  // namespace velt
