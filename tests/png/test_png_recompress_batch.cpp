// The batch recompression by a pool of workers: the same bytes as a
// one-at-a-time run, files started in list order, stopping between files,
// failures that do not stop the others, and a run killed in the middle.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "app/sample/sample_day.h"
#include "png/recompress_batch.h"
#include "png/zuzizi.h"
#include "png_writer_support.h"

namespace velt {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The chunks of a file without its time stamp, which says when it was saved.
std::vector<testing::Chunk> Untimed(const fs::path& path) {
  std::vector<testing::Chunk> chunks = testing::Chunks(Bytes(path));
  std::erase_if(chunks, [](const testing::Chunk& c) { return c.Type == "tIME"; });
  return chunks;
}

bool SameChunks(const std::vector<testing::Chunk>& a, const std::vector<testing::Chunk>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].Type != b[i].Type || a[i].Data != b[i].Data) return false;
  return true;
}

// What the events of a run reported, collected from the worker threads.
struct Journal {
  std::mutex lock;
  std::vector<size_t> started;
  std::vector<std::pair<size_t, BatchFileResult>> finished;
  int ended = 0;
  bool endedLast = true;  // nothing was reported after Ended

  PngSave::Events Events() {
    PngSave::Events e;
    e.Started = [this](size_t i) {
      std::lock_guard<std::mutex> g(lock);
      endedLast = ended == 0;
      started.push_back(i);
    };
    e.Finished = [this](size_t i, const BatchFileResult& r) {
      std::lock_guard<std::mutex> g(lock);
      endedLast = ended == 0;
      finished.emplace_back(i, r);
    };
    e.Ended = [this] {
      std::lock_guard<std::mutex> g(lock);
      ++ended;
    };
    return e;
  }
};

class RecompressBatch : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    pristine_ = fs::path(::testing::TempDir()) / ("velt_batch_day_" + std::to_string(::getpid()));
    fs::remove_all(pristine_);
    fs::create_directories(pristine_);
    SampleDayOptions o;
    o.Images = 8;
    o.Width = 640;
    o.Height = 400;
    names_ = MakeSampleDay(pristine_.string(), o);
  }
  static void TearDownTestSuite() { fs::remove_all(pristine_); }
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("velt_batch_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A fresh copy of the sample images in `sub`; the names with their path.
  std::vector<std::string> Fresh(const std::string& sub) {
    fs::create_directories(dir_ / sub);
    std::vector<std::string> paths;
    for (const std::string& name : names_) {
      fs::copy_file(pristine_ / name, dir_ / sub / name);
      paths.push_back((dir_ / sub / name).string());
    }
    return paths;
  }
  static fs::path Original(const std::string& name) { return pristine_ / name; }

  static inline fs::path pristine_;
  static inline std::vector<std::string> names_;
  fs::path dir_;
};

TEST_F(RecompressBatch, TwoWorkersWriteTheBytesOfOne) {
  const std::vector<std::string> one = Fresh("one"), two = Fresh("two");
  Journal journalOne, journalTwo;
  {
    PngSave save(one, 1, journalOne.Events());
    save.Start();
    save.Wait();
  }
  {
    PngSave save(two, 2, journalTwo.Events());
    EXPECT_EQ(save.Workers(), 2u);
    save.Start();
    save.Wait();
  }
  for (size_t i = 0; i < one.size(); ++i) {
    SCOPED_TRACE(one[i]);
    EXPECT_TRUE(SameChunks(Untimed(one[i]), Untimed(two[i])));
    EXPECT_NE(Bytes(one[i]), Bytes(Original(fs::path(one[i]).filename())));
    EXPECT_EQ(testing::Find(testing::Chunks(Bytes(one[i])), "IDAT")->Data[1] >> 6, 3);  // level 9
  }
  for (Journal* j : {&journalOne, &journalTwo}) {
    // Started in list order, each file reported once, the end last and once.
    std::vector<size_t> inOrder(one.size());
    for (size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = i;
    EXPECT_EQ(j->started, inOrder);
    EXPECT_EQ(j->finished.size(), one.size());
    for (const auto& [index, result] : j->finished) EXPECT_FALSE(result.Problem()) << index;
    EXPECT_EQ(j->ended, 1);
    EXPECT_TRUE(j->endedLast);
  }
}

TEST_F(RecompressBatch, AnEmptyListEndsAtOnce) {
  Journal journal;
  PngSave save({}, PngSave::WorkersFor(0), journal.Events());
  EXPECT_EQ(save.Workers(), 1u);
  save.Start();
  save.Wait();
  EXPECT_TRUE(journal.started.empty());
  EXPECT_TRUE(journal.finished.empty());
  EXPECT_EQ(journal.ended, 1);
}

TEST_F(RecompressBatch, WorkersAreNoMoreThanCoresOrFiles) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  EXPECT_EQ(PngSave::WorkersFor(1), 1u);
  EXPECT_EQ(PngSave::WorkersFor(52560), cores);
  EXPECT_LE(PngSave::WorkersFor(2), std::min(2u, cores));
}

TEST_F(RecompressBatch, StoppingFinishesTheFileInHandAndStartsNoOther) {
  const std::vector<std::string> paths = Fresh("stop");
  Journal journal;
  PngSave* running = nullptr;
  PngSave save(paths, 1, journal.Events(), [&](const std::string& name) {
    if (name == paths[1]) running->RequestStop();  // the observer stops while file 1 is in work
    return RecompressImage(name);
  });
  running = &save;
  save.Start();
  save.Wait();
  EXPECT_EQ(journal.started, (std::vector<size_t>{0, 1}));
  ASSERT_EQ(journal.finished.size(), 2u);
  EXPECT_EQ(journal.ended, 1);
  for (size_t i = 0; i < paths.size(); ++i) {
    const bool done = i < 2;
    EXPECT_EQ(Bytes(paths[i]) == Bytes(Original(fs::path(paths[i]).filename())), !done) << paths[i];
  }
}

TEST_F(RecompressBatch, AFailingFileDoesNotStopTheOthers) {
  std::vector<std::string> paths = Fresh("fail");
  {
    std::ofstream(paths[2], std::ios::binary | std::ios::trunc) << "not a png";
  }
  fs::remove(paths[5]);  // deleted since the listing
  Journal journal;
  PngSave save(paths, 2, journal.Events());
  save.Start();
  save.Wait();
  ASSERT_EQ(journal.finished.size(), paths.size());
  for (const auto& [index, result] : journal.finished) {
    SCOPED_TRACE(paths[index]);
    if (index == 2 || index == 5) {
      EXPECT_TRUE(result.Failed());
      EXPECT_EQ(result.Error.rfind(paths[index], 0), 0u) << result.Error;  // names the file
    } else {
      EXPECT_FALSE(result.Problem());
      EXPECT_EQ(testing::SeenPixels(paths[index]), testing::SeenPixels(Original(fs::path(paths[index]).filename())));
    }
  }
  EXPECT_EQ(Bytes(paths[2]), (std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}));
  EXPECT_FALSE(fs::exists(paths[5]));
}

// The batch runs in a child process that is killed at some moment of its
// work. Every image is then either its old bytes or a complete new file with
// the same picture, and the "*.png" listing shows exactly the images; the
// temporaries the kill left are removed by the next batch.
TEST_F(RecompressBatch, AKilledRunLeavesEveryImageWholeAndNoExtraImage) {
  // How long a whole run takes here, so that the kills fall across it.
  const auto begin = std::chrono::steady_clock::now();
  {
    PngSave save(Fresh("timed"), 2, {});
    save.Start();
    save.Wait();
  }
  const auto whole = std::chrono::steady_clock::now() - begin;
  const int rounds = 10;
  int leftTemporaries = 0, rewritten = 0, untouched = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::string sub = "kill" + std::to_string(round);
    const std::vector<std::string> paths = Fresh(sub);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PngSave save(paths, 2, {});
      save.Start();
      save.Wait();
      ::_exit(0);
    }
    std::this_thread::sleep_for(whole * round / (rounds - 1));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);

    std::vector<std::string> images, others;
    for (const auto& e : fs::directory_iterator(dir_ / sub)) {
      std::string name = e.path().filename().string();
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
      (lower.size() > 4 && lower.ends_with(".png") ? images : others).push_back(name);
    }
    std::sort(images.begin(), images.end());
    EXPECT_EQ(images, names_);
    for (const std::string& name : names_) {
      SCOPED_TRACE(sub + "/" + name);
      const std::vector<uint8_t> now = Bytes(dir_ / sub / name);
      if (now == Bytes(Original(name))) {
        ++untouched;
        continue;
      }
      ++rewritten;
      std::vector<testing::Chunk> chunks;
      ASSERT_NO_THROW(chunks = testing::Chunks(now));
      ASSERT_FALSE(chunks.empty());
      EXPECT_EQ(chunks.back().Type, "IEND");
      EXPECT_EQ(testing::SeenPixels(dir_ / sub / name), testing::SeenPixels(Original(name)));
    }
    leftTemporaries += RemoveStaleTemporaries((dir_ / sub).string());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / sub), fs::directory_iterator()), long(names_.size()));
  }
  // The kills fell before, during and after the work.
  EXPECT_GT(rewritten, 0);
  EXPECT_GT(untouched, 0);
  RecordProperty("LeftTemporaries", leftTemporaries);
}

}  // namespace
}  // namespace velt
