// The recompression step: level 9 re-save through a temporary file, files
// that would lose information left untouched, failures that leave the
// original as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "app/sample/sample_day.h"
#include "png/recompress.h"
#include "png/zuzizi.h"
#include "png_builder.h"
#include "png_writer_support.h"
#include "suite_files.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using testing::Chunks;
using testing::Find;

std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}


// The file with a private ancillary chunk of `size` bytes before its IEND:
// the picture is the same, but any re-save comes out smaller than it.
std::vector<uint8_t> Padded(std::vector<uint8_t> bytes, size_t size = 4096) {
  testing_png::PngBuilder chunk;
  chunk.Chunk("prVt", std::vector<uint8_t>(size, 0x5A));
  size_t at = bytes.size() >= 12 && std::memcmp(&bytes[bytes.size() - 8], "IEND", 4) == 0 ? bytes.size() - 12 : bytes.size();
  bytes.insert(bytes.begin() + long(at), chunk.bytes.begin(), chunk.bytes.end());
  return bytes;
}

class Recompress : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("velt_recompress_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Copy(const fs::path& from) {
    fs::path to = dir_ / from.filename();
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    return to;
  }
  // A copy that any re-save makes smaller, so that it is rewritten unless
  // that would lose information.
  fs::path CopyPadded(const fs::path& from) {
    fs::path to = dir_ / from.filename();
    Put(to, Padded(Bytes(from)));
    return to;
  }
  fs::path Spectrogram(const std::string& name = "2612130000.png") {
    SpectrogramOptions o;
    o.Width = 640;
    o.Height = 400;
    Dib picture = MakeSpectrogram(o);
    TZUZIZIWriteStream writer;
    writer.CompressionLevel = 1;
    MemoryStream out;
    writer.EncodeFromBitmap(picture, out);
    Put(dir_ / name, out.Bytes());
    return dir_ / name;
  }
  // Only the image files themselves: no temporary file left behind.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(Recompress, RewritesAtLevelNineKeepingPictureAndPermissions) {
  fs::path file = Spectrogram();
  ::chmod(file.c_str(), 0640);
  std::vector<uint32_t> before = testing::SeenPixels(file);
  int64_t oldSize = int64_t(fs::file_size(file));
  RecompressResult r = RecompressImage(file.string());
  ASSERT_TRUE(r.Saved());
  EXPECT_EQ(r.OldSize, oldSize);
  EXPECT_EQ(r.NewSize, int64_t(fs::file_size(file)));
  EXPECT_LT(r.NewSize, r.OldSize);
  EXPECT_EQ(r.FilterMode, 1);
  EXPECT_EQ(testing::SeenPixels(file), before);
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(), std::vector<std::string>{"2612130000.png"});
  // The zlib header says "maximum compression"; rows are unfiltered; the
  // chunks are the default 32 KiB.
  auto chunks = Chunks(Bytes(file));
  const testing::Chunk* idat = Find(chunks, "IDAT");
  ASSERT_NE(idat, nullptr);
  EXPECT_EQ(idat->Data[1] >> 6, 3);
  EXPECT_EQ(idat->Data.size(), 32768u);
  EXPECT_EQ(testing::InflatedImageData(chunks)[0], 0);
}

TEST_F(Recompress, FilesThatWouldLoseInformationAreLeftAlone) {
  struct Case {
    const char* file;
    RecompressOutcome outcome;
  } cases[] = {
      {"basn0g16.png", RecompressOutcome::SixteenBitSamples},
      {"basn2c16.png", RecompressOutcome::SixteenBitSamples},
      {"basn4a16.png", RecompressOutcome::SixteenBitSamples},
      {"tm3n3p02.png", RecompressOutcome::PartialPaletteAlpha},
      // Lossless re-encodings: 2-bit samples become 4-bit ones of the same
      // grey, a single transparent palette entry stays, alpha channels stay.
      {"basn0g02.png", RecompressOutcome::Recompressed},
      {"basn3p02.png", RecompressOutcome::Recompressed},
      {"tbbn3p08.png", RecompressOutcome::Recompressed},
      {"tbbn0g04.png", RecompressOutcome::Recompressed},
      {"basn6a08.png", RecompressOutcome::Recompressed},
      {"basi4a08.png", RecompressOutcome::Recompressed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::path file = CopyPadded(testing::SuiteDir() / "png" / c.file);
    std::vector<uint8_t> original = Bytes(file);
    std::vector<uint32_t> seen = testing::SeenPixels(file);
    RecompressResult r = RecompressImage(file.string());
    EXPECT_EQ(r.Outcome, c.outcome);
    if (r.Saved()) {
      EXPECT_EQ(testing::SeenPixels(file), seen);
    } else {
      EXPECT_EQ(Bytes(file), original);
      EXPECT_EQ(r.NewSize, 0);
      EXPECT_FALSE(RecompressReason(r.Outcome, 1).empty());
      EXPECT_FALSE(RecompressReason(r.Outcome, 0).empty());
    }
    fs::remove(file);
    EXPECT_TRUE(Listing().empty());
  }
}

// A re-save never makes a file bigger: unfiltered rows first, the adaptive
// filter when those lose, and the file as it was when both lose.
TEST_F(Recompress, NeverLargerThanTheFileItReplaces) {
  struct Case {
    const char* file;
    RecompressOutcome outcome;
    int filterMode;
  } cases[] = {
      // Filtered by its writer: unfiltered rows come out larger, adaptive ones smaller.
      {"f01n2c08.png", RecompressOutcome::Recompressed, 0},
      {"pp0n6a08.png", RecompressOutcome::Recompressed, 0},
      // Tiny files gain nothing: the chunks the writer adds outweigh any saving.
      {"basn0g08.png", RecompressOutcome::AlreadySmaller, 1},
      {"basn3p01.png", RecompressOutcome::AlreadySmaller, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    fs::path file = Copy(testing::SuiteDir() / "png" / c.file);
    const std::vector<uint8_t> original = Bytes(file);
    const std::vector<uint32_t> seen = testing::SeenPixels(file);
    RecompressResult r = RecompressImage(file.string());
    EXPECT_EQ(r.Outcome, c.outcome);
    EXPECT_TRUE(r.Done());
    EXPECT_EQ(r.FilterMode, c.filterMode);
    EXPECT_EQ(r.OldSize, int64_t(original.size()));
    EXPECT_LE(fs::file_size(file), original.size());
    EXPECT_EQ(testing::SeenPixels(file), seen);
    if (r.Saved()) {
      EXPECT_EQ(r.NewSize, int64_t(fs::file_size(file)));
      std::vector<uint8_t> rows = testing::InflatedImageData(Chunks(Bytes(file)));
      EXPECT_NE(rows[0], 0);  // the first row of a smooth picture is filtered
    } else {
      EXPECT_EQ(Bytes(file), original);
      EXPECT_EQ(r.NewSize, 0);
      EXPECT_TRUE(RecompressReason(r.Outcome, 0).empty());
    }
    fs::remove(file);
  }
  EXPECT_TRUE(Listing().empty());
}

TEST_F(Recompress, ASecondRunOfTheSameSizeRewritesAgain) {
  fs::path file = Spectrogram();
  ASSERT_TRUE(RecompressImage(file.string()).Saved());
  const int64_t once = int64_t(fs::file_size(file));
  RecompressResult again = RecompressImage(file.string());
  EXPECT_TRUE(again.Saved());
  EXPECT_EQ(again.OldSize, once);
  EXPECT_EQ(again.NewSize, once);
}

// The file with a chunk inserted after the first chunk of type `after`.
std::vector<uint8_t> WithChunk(const std::vector<uint8_t>& bytes, const std::string& after, const std::string& type,
                               const std::vector<uint8_t>& data) {
  testing_png::PngBuilder out;
  out.bytes.assign(bytes.begin(), bytes.begin() + 8);  // the signature
  for (const testing::Chunk& c : Chunks(bytes)) {
    out.Chunk(c.Type, c.Data);
    if (c.Type == after) out.Chunk(type, data);
  }
  return out.bytes;
}

// A palette transparency table that leaves every pixel of the picture
// opaque loses nothing when the file is written without it.
TEST_F(Recompress, PaletteTransparencyThatShowsNothingIsDropped) {
  Dib dib(16, 16, PixelFormat::Bits8);
  std::vector<PaletteEntry> palette(256);
  for (int i = 0; i < 256; ++i) palette[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7), 0};
  dib.SetPalette(palette);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) dib.ScanLine(y)[x] = uint8_t((x + y) % 8);  // indices 0..7 only
  struct Case {
    const char* what;
    int unusedAlpha;  // alpha of entries 8..255
    int usedAlpha;    // alpha of entry 3
    RecompressOutcome outcome;
  } cases[] = {
      {"every entry 255", 255, 255, RecompressOutcome::Recompressed},
      {"only entries no pixel uses below 255", 128, 255, RecompressOutcome::Recompressed},
      {"a used entry below 255", 255, 254, RecompressOutcome::PartialPaletteAlpha},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> alpha(256, uint8_t(c.unusedAlpha));
    std::fill(alpha.begin(), alpha.begin() + 8, 255);
    alpha[3] = uint8_t(c.usedAlpha);
    const std::vector<uint8_t> bytes = Padded(WithChunk(testing::Encode(dib), "PLTE", "tRNS", alpha));
    Put(dir_ / "p.png", bytes);
    const std::vector<uint32_t> seen = testing::SeenPixels(dir_ / "p.png");
    EXPECT_EQ(RecompressImage((dir_ / "p.png").string()).Outcome, c.outcome);
    if (c.outcome == RecompressOutcome::Recompressed) {
      auto chunks = Chunks(Bytes(dir_ / "p.png"));
      EXPECT_EQ(Find(chunks, "tRNS"), nullptr);
      EXPECT_EQ(Chunks(Bytes(dir_ / "p.png"))[0].Data[9], 3);  // still a palette image
      TZUZIZI again;
      again.LoadFromFile((dir_ / "p.png").string());
      EXPECT_FALSE(again.HasAlpha);
      // The same colours; the alpha of every pixel was 0 (opaque) before.
      std::vector<uint32_t> now = testing::SeenPixels(dir_ / "p.png");
      EXPECT_EQ(now, seen);
    } else {
      EXPECT_EQ(Bytes(dir_ / "p.png"), bytes);
    }
  }
}

// Temporaries of a killed save are hidden and end in ".tmp" and six letters
// or digits, so the "*.png" listing never shows them; those of images go
// with the next batch.
TEST_F(Recompress, StaleTemporariesOfImagesAreRemoved) {
  const std::string longName = std::string(70, 'x') + ".png";
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {".2612130000.png.tmpAb12Cd", true},
      {".UPPER.PNG.tmpXYZ123", true},
      {"2612130000.png", false},
      {"2612130000.png.tmpAb12Cd", false},    // not hidden
      {".2612130000.png.tmpAb12C", false},    // five characters
      {".2612130000.png.tmpAb12Cde", false},  // seven
      {".2612130000.png.tmpAb-2Cd", false},   // not a letter or digit
      {".veltdata.csv.tmpAb12Cd", false},     // not of an image
      {"." + longName.substr(0, 64) + ".tmpAb12Cd", false},  // cut: no longer known as an image's
      {".png.tmpAb12Cd", false},
  };
  for (const auto& c : cases) Put(dir_ / c.name, {1, 2, 3});
  fs::create_directory(dir_ / ".folder.png.tmpAb12Cd");
  EXPECT_EQ(RemoveStaleTemporaries(dir_.string()), 2);
  for (const auto& c : cases) EXPECT_EQ(fs::exists(dir_ / c.name), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(dir_ / ".folder.png.tmpAb12Cd"));
  EXPECT_EQ(RemoveStaleTemporaries((dir_ / "missing").string()), 0);
}

TEST_F(Recompress, TransformedRowsAreLeftAlone) {
  Dib dib = testing::TestBitmap(8, 8, PixelFormat::Bits8);
  std::vector<uint8_t> bytes = testing::Encode(dib, [](TZUZIZIWriteStream& s) {
    s.RowKey = "secret";
    s.OnEncodeRow = [](TZUZIZIWriteStream&, uint8_t* row, const std::string&, int, int length) {
      for (int i = 0; i < length; ++i) row[i] ^= 0x33;
    };
  });
  Put(dir_ / "x.png", bytes);
  EXPECT_EQ(RecompressImage((dir_ / "x.png").string()).Outcome, RecompressOutcome::TransformedRows);
  EXPECT_EQ(Bytes(dir_ / "x.png"), bytes);
}

#if VELT_HAVE_LIBPNG
// The whole conformance suite through the recompression step: every file is
// either left byte for byte as it was, or rewritten into one that libpng
// decodes to exactly the same RGBA pixels as the original.
TEST_F(Recompress, EverySuiteFileLooksTheSameToLibpngOrStaysAsItWas) {
  int rewritten = 0;
  for (const std::string& name : testing::SuiteNames()) {
    SCOPED_TRACE(name);
    fs::path file = CopyPadded(testing::SuiteImage(name));
    std::vector<uint8_t> original = Bytes(file);
    bool saved = false;
    try {
      saved = RecompressImage(file.string()).Saved();
    } catch (const VeltError&) {
    }
    std::vector<uint8_t> now = Bytes(file);
    fs::remove(file);
    if (!saved) {
      EXPECT_TRUE(now == original);
    } else {
      ++rewritten;
      testing::LibpngImage before, after;
      try {
        before = testing::DecodeWithLibpng(original);
      } catch (const std::exception&) {
        continue;  // libpng itself refuses or warns about the original
      }
      ASSERT_NO_THROW(after = testing::DecodeWithLibpng(now));
      EXPECT_EQ(after.Width, before.Width);
      EXPECT_EQ(after.Height, before.Height);
      EXPECT_TRUE(after.Rgba == before.Rgba);
    }
  }
  EXPECT_GT(rewritten, 100);
  EXPECT_TRUE(Listing().empty());
}
#endif

TEST_F(Recompress, ADifferenceAfterReencodingLeavesTheFileAlone) {
  // A pHYs unit the writer does not know (7) would be written as 0.
  Dib dib = testing::TestBitmap(8, 8, PixelFormat::Bits24);
  std::vector<uint8_t> bytes = testing::Encode(dib, [](TZUZIZIWriteStream& s) {
    s.PhysUnit = 1;
    s.PhysX = s.PhysY = 100;
  });
  for (size_t at = 8; at + 12 <= bytes.size();) {
    uint32_t length = testing::LongBE(&bytes[at]);
    if (std::memcmp(&bytes[at + 4], "pHYs", 4) == 0) {
      bytes[at + 8 + 8] = 7;
      uint32_t crc = uint32_t(crc32(0, &bytes[at + 4], length + 4));
      for (int i = 0; i < 4; ++i) bytes[at + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
    }
    at += 12 + length;
  }
  Put(dir_ / "units.png", bytes);
  EXPECT_EQ(RecompressImage((dir_ / "units.png").string()).Outcome, RecompressOutcome::WouldChangeImage);
  EXPECT_EQ(Bytes(dir_ / "units.png"), bytes);
  EXPECT_EQ(Listing(), std::vector<std::string>{"units.png"});
}

TEST_F(Recompress, CommentDoesNotGrowWithEverySave) {
  TZUZIZI png;
  png.ImageBitmap = testing::TestBitmap(8, 8, PixelFormat::Bits8);
  png.Comment = "Station JA1 52.5MHz";
  png.SaveToFile((dir_ / "c.png").string());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(RecompressImage((dir_ / "c.png").string()).Saved());
  auto chunks = Chunks(Bytes(dir_ / "c.png"));
  const testing::Chunk* text = Find(chunks, "tEXt");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->Data.begin(), text->Data.end()), std::string("Comment\0Station JA1 52.5MHz", 27));
}

TEST_F(Recompress, FailuresNameTheFileAndLeaveItAsItWas) {
  Put(dir_ / "text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'});
  try {
    RecompressImage((dir_ / "text.png").string());
    FAIL() << "no error";
  } catch (const EZUZIZI& e) {
    EXPECT_EQ(std::string(e.what()), (dir_ / "text.png").string() + ": PNG LoadStream: Not PNG Format");
  }
  EXPECT_EQ(Bytes(dir_ / "text.png").size(), 9u);
  EXPECT_THROW(RecompressImage((dir_ / "missing.png").string()), FileError);
  EXPECT_EQ(Listing(), std::vector<std::string>{"text.png"});
}

TEST_F(Recompress, AFullDiskLeavesTheOriginalAndNoTemporaryFile) {
  fs::path file = Spectrogram();
  std::vector<uint8_t> original = Bytes(file);
  // A file-size limit makes writes fail as on a full disk, even for root.
  struct rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool threw = false;
  try {
    RecompressImage(file.string());
  } catch (const FileError& e) {
    threw = true;
    EXPECT_EQ(e.Path(), file.string());
  }
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(threw);
  EXPECT_EQ(Bytes(file), original);
  EXPECT_EQ(Listing(), std::vector<std::string>{"2612130000.png"});
}

// Runs body as a user without special file rights and returns its result:
// directly for an ordinary user, in a child process as "nobody" (which then
// owns the test directory) for root, whom no permission bit stops.
int AsOrdinaryUser(const fs::path& dir, const std::function<int()>& body) {
  if (::geteuid() != 0) return body();
  const uid_t nobody = 65534;
  for (const auto& e : fs::recursive_directory_iterator(dir)) EXPECT_EQ(::lchown(e.path().c_str(), nobody, nobody), 0);
  EXPECT_EQ(::chown(dir.c_str(), nobody, nobody), 0);
  pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(Recompress, AReadOnlyFileIsRefusedAsInPlaceWritingWouldBe) {
  // The directory is writable, so a rename would replace the file; but the
  // user protected the file itself, and rewriting it is refused.
  fs::path file = Spectrogram();
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  std::vector<uint8_t> original = Bytes(file);
  int result = AsOrdinaryUser(dir_, [&] {
    try {
      RecompressImage(file.string());
      return 1;  // replaced
    } catch (const FileError& e) {
      return e.Path() == file.string() ? 0 : 2;
    } catch (...) {
      return 3;
    }
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Bytes(file), original);
  EXPECT_EQ(Listing(), std::vector<std::string>{"2612130000.png"});
}

TEST_F(Recompress, ASymbolicLinkStaysALink) {
  fs::path file = Spectrogram("real.png");
  fs::create_symlink("real.png", dir_ / "link.png");
  std::vector<uint32_t> seen = testing::SeenPixels(file);
  ASSERT_TRUE(RecompressImage((dir_ / "link.png").string()).Saved());
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.png"));
  EXPECT_EQ(testing::SeenPixels(dir_ / "link.png"), seen);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"link.png", "real.png"}));
}

#ifdef VELT_PNG_TOOL
TEST_F(Recompress, CommandLineReportsEachFile) {
  fs::path good = Spectrogram();
  fs::path sixteen = Copy(testing::SuiteImage("basn0g16"));
  Put(dir_ / "bad.png", {1, 2, 3});
  std::string command = std::string(VELT_PNG_TOOL) + " recompress " + good.string() + " " + sixteen.string() + " " +
                        (dir_ / "bad.png").string() + " >" + (dir_ / "out.txt").string() + " 2>" +
                        (dir_ / "err.txt").string();
  int status = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);  // one file failed
  auto text = [&](const char* name) {
    std::vector<uint8_t> b = Bytes(dir_ / name);
    return std::string(b.begin(), b.end());
  };
  EXPECT_NE(text("out.txt").find(good.string() + ": "), std::string::npos);
  EXPECT_NE(text("err.txt").find(sixteen.string() + ": not recompressed: it has 16-bit samples"), std::string::npos);
  EXPECT_NE(text("err.txt").find("bad.png: PNG LoadStream: Not PNG Format"), std::string::npos);
  status = std::system((std::string(VELT_PNG_TOOL) + " recompress " + good.string() + " >/dev/null").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
}  // namespace velt
