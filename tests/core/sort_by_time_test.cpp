#include "core/sort_by_time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "core/echo_table.h"

namespace velt {
namespace {

// The exchange sort exactly as the table's order is defined, step by step:
// the reference every faster way must agree with, record for record.
std::vector<std::uint32_t> ReferenceExchangeSort(const std::vector<TObsTime>& times) {
  std::vector<std::uint32_t> ids(times.size());
  std::iota(ids.begin(), ids.end(), 0u);
  std::vector<TObsTime> t = times;
  const std::size_t n = t.size();
  std::size_t cursor = 0;
  while (cursor + 1 < n) {
    for (std::size_t j = cursor + 1; j < n; ++j) {
      if (t[cursor] > t[j]) {
        std::swap(t[cursor], t[j]);
        std::swap(ids[cursor], ids[j]);
      }
    }
    while (cursor + 1 < n && t[cursor + 1] == t[cursor] + 10) ++cursor;
    ++cursor;
  }
  return ids;
}

constexpr TObsTime Day = 1440;
constexpr TObsTime Jan2026 = 46023 * Day;  // 1 January 2026 00:00

// Ways of computing the order: each must give the reference's result.
const SortByTimeMethod Methods[] = {
    {SortByTimeMethod::Adaptive}, {SortByTimeMethod::TreeOnly}, {0}, {1}, {7}};

std::string Show(const std::vector<TObsTime>& times) {
  std::string s;
  for (TObsTime t : times) s += (t == NoStampTime ? std::string("none") : std::to_string(t - Jan2026)) + " ";
  return s;
}

void ExpectSameAsReference(const std::vector<TObsTime>& times, const std::string& what) {
  const std::vector<std::uint32_t> expected = ReferenceExchangeSort(times);
  for (const SortByTimeMethod& method : Methods) {
    const std::vector<std::uint32_t> got = SortByTimeOrder(times, method);
    ASSERT_EQ(got, expected) << what << " (walk after " << method.WalkAfter << ")\n"
                             << (times.size() <= 40 ? Show(times) : std::string());
  }
}

TEST(SortByTimeOrder, SmallTablesWhereTiesAndTheSkipDecide) {
  const TObsTime none = NoStampTime;
  const TObsTime t0 = Jan2026;
  struct Case {
    const char* why;
    std::vector<TObsTime> times;
    std::vector<std::uint32_t> order;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"one record", {t0}, {0}},
      {"00:10 after 00:00 is taken as in place, 00:05 stays last", {t0, t0 + 10, t0 + 5}, {0, 1, 2}},
      {"reversed: sorted", {t0 + 30, t0 + 20, t0 + 10, t0}, {3, 2, 1, 0}},
      {"equal times are never exchanged", {t0, t0, t0}, {0, 1, 2}},
      {"an earlier record passes equal ones: their order turns", {t0 + 50, t0 + 30, t0 + 30, t0}, {3, 2, 1, 0}},
      {"stamp-less records end up last, in the order the sort leaves them",
       {none, t0 + 5, none, t0},
       {3, 1, 2, 0}},
      {"two images of one slot: the run after the first is left out of order",
       {t0, t0 + 10, t0 + 20, t0 + 10, t0 + 20},
       {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReferenceExchangeSort(c.times), c.order) << c.why;
    ExpectSameAsReference(c.times, c.why);
  }
}

// Tables of the shapes a directory and its data file give, and of the shapes
// that stress the sort, each with random sizes, gaps and damage.
class TableMaker {
public:
  explicit TableMaker(std::uint32_t seed) : random_(seed) {}

  std::size_t Size(std::size_t most) { return Pick(most + 1); }
  std::size_t Pick(std::size_t count) { return count == 0 ? 0 : random_() % count; }
  bool Chance(int percent) { return static_cast<int>(Pick(100)) < percent; }

  // A series of images every `step` minutes, from a random start, with the
  // occasional gap (the recorder stopped) and duplicate (two images of one
  // slot).
  std::vector<TObsTime> Series(std::size_t n, TObsTime step) {
    std::vector<TObsTime> times;
    TObsTime t = Jan2026 + static_cast<TObsTime>(Pick(400)) * 5;
    for (std::size_t i = 0; i < n; ++i) {
      times.push_back(t);
      if (Chance(3)) times.push_back(t);
      t += step;
      if (Chance(4)) t += static_cast<TObsTime>(1 + Pick(30)) * 5;
    }
    times.resize(n);
    return times;
  }

  // As after start-up with a partial tally: the data file's records in time
  // order, then the images it lacks in listing order.
  std::vector<TObsTime> PartialTally(std::size_t n, TObsTime step) {
    const std::vector<TObsTime> all = Series(n, step);
    std::vector<TObsTime> fromFile, missing;
    const int period = 2 + static_cast<int>(Pick(12));
    const int mode = static_cast<int>(Pick(3));
    for (std::size_t i = 0; i < all.size(); ++i) {
      const bool lacking = mode == 0   ? (i / 6) % 2 == 1              // every other hour
                           : mode == 1 ? static_cast<int>(i) % period == 0  // one in a while
                                       : Chance(30);                     // at random
      (lacking ? missing : fromFile).push_back(all[i]);
    }
    fromFile.insert(fromFile.end(), missing.begin(), missing.end());
    return fromFile;
  }

  // A few ascending runs one after another (two receivers, a new year's
  // names sorted before the old year's, tallies of several files joined).
  std::vector<TObsTime> Runs(std::size_t n) {
    std::vector<TObsTime> all = Series(n, Chance(50) ? 10 : 5);
    const std::size_t runs = 1 + Pick(5);
    std::vector<std::vector<TObsTime>> parts(runs);
    for (std::size_t i = 0; i < all.size(); ++i) parts[Chance(20) ? Pick(runs) : (i / 7) % runs].push_back(all[i]);
    std::vector<TObsTime> joined;
    for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
    return joined;
  }

  // Times from a small pool: many ties.
  std::vector<TObsTime> Ties(std::size_t n) {
    std::vector<TObsTime> times;
    const std::size_t pool = 1 + Pick(n / 2 + 1);
    for (std::size_t i = 0; i < n; ++i) times.push_back(Jan2026 + static_cast<TObsTime>(Pick(pool)) * 5);
    return times;
  }

  // Some damage: stamp-less names here and there, a few records moved, a
  // stretch reversed.
  void Damage(std::vector<TObsTime>& times) {
    if (times.empty()) return;
    if (Chance(30))
      for (std::size_t k = 1 + Pick(4); k > 0; --k) times[Pick(times.size())] = NoStampTime;
    if (Chance(30))
      for (std::size_t k = 1 + Pick(4); k > 0; --k) std::swap(times[Pick(times.size())], times[Pick(times.size())]);
    if (Chance(20)) {
      const std::size_t a = Pick(times.size()), b = Pick(times.size());
      std::reverse(times.begin() + std::min(a, b), times.begin() + std::max(a, b));
    }
  }

  std::vector<TObsTime> Any(std::size_t most, std::string& what) {
    const std::size_t n = Size(most);
    std::vector<TObsTime> times;
    switch (Pick(10)) {
      case 0: what = "ten-minute series"; times = Series(n, 10); break;
      case 1: what = "five-minute series"; times = Series(n, 5); break;
      case 2: what = "partial tally"; times = PartialTally(n, 10); break;
      case 3: what = "partial tally of five-minute images"; times = PartialTally(n, 5); break;
      case 4: what = "ascending runs"; times = Runs(n); break;
      case 5: what = "ties"; times = Ties(n); break;
      case 6:
        what = "reversed";
        times = Series(n, Chance(50) ? 10 : 5);
        std::reverse(times.begin(), times.end());
        break;
      case 7:
        what = "shuffled";
        times = Series(n, 10);
        std::shuffle(times.begin(), times.end(), random_);
        break;
      case 8:
        // Times more than 2^32 minutes apart cannot be told by an offset
        // from the earliest: they are ranked instead.
        what = "times millennia apart";
        times = Series(n, 10);
        for (TObsTime& t : times)
          if (Chance(30)) t += TObsTime{1} << 33;
        break;
      default:
        what = "stamp-less names";
        times = Series(n, 10);
        for (TObsTime& t : times)
          if (Chance(25)) t = NoStampTime;
        break;
    }
    if (Chance(40)) {
      Damage(times);
      what += ", damaged";
    }
    return times;
  }

private:
  std::mt19937 random_;
};

TEST(SortByTimeOrder, SameOrderAsTheExchangeSortOnRandomTables) {
  TableMaker maker(20260101);
  for (int round = 0; round < 3000; ++round) {
    std::string what;
    const std::vector<TObsTime> times = maker.Any(round % 10 == 0 ? 600 : 60, what);
    ExpectSameAsReference(times, "round " + std::to_string(round) + ": " + what);
    if (HasFatalFailure()) return;
  }
}

TEST(SortByTimeOrder, SameOrderAsTheExchangeSortOnLargeTables) {
  // Deep trees and long displaced blocks: a few months of each shape.
  TableMaker maker(7);
  struct Shape {
    const char* what;
    std::vector<TObsTime> times;
  };
  std::vector<Shape> shapes;
  shapes.push_back({"partial tally", maker.PartialTally(9000, 10)});
  shapes.push_back({"partial tally of five-minute images", maker.PartialTally(9000, 5)});
  shapes.push_back({"ascending runs", maker.Runs(9000)});
  std::vector<TObsTime> damaged = maker.PartialTally(6000, 10);
  maker.Damage(damaged);
  shapes.push_back({"damaged partial tally", damaged});
  std::vector<TObsTime> shuffled = maker.Series(3000, 10);
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
  shapes.push_back({"shuffled", shuffled});
  for (const Shape& shape : shapes) ExpectSameAsReference(shape.times, shape.what);
}

// The table itself: records keep their values and stay findable by name, and
// positions follow the new order.
TEST(SortByTimeOrder, TableOfAPartialTallyKeepsWholeRecordsFindableThroughTwoSorts) {
  EchoTable table;
  table.InitTable(ClockRefOf(2026, 12));
  std::vector<std::string> names;
  for (int slot = 0; slot < 3 * 144; ++slot) {
    char name[32];
    std::snprintf(name, sizeof name, "2601%02d%02d%d0.png", 1 + slot / 144, slot % 144 / 6, slot % 6);
    names.push_back(name);
  }
  // The data file has every other hour; the listing adds the rest after it.
  for (std::size_t i = 0; i < names.size(); ++i)
    if ((i / 6) % 2 == 0) table.StoreFromFile(names[i], std::to_string(i % 9), "0", "0", "10", "NS");
  table.AddFiles(names);
  table.AddFiles({"image.png"});
  table.CommitRecord(names[7], "5", "1", "10", "IF", "", true);

  std::vector<TObsTime> times;
  std::vector<std::string> before;
  for (const TEData0& r : table.Records()) {
    times.push_back(r.ObsTime);
    before.push_back(r.FileName);
  }
  const std::vector<std::uint32_t> expected = ReferenceExchangeSort(times);
  table.SortByTime();

  ASSERT_EQ(table.Size(), before.size());
  for (std::size_t i = 0; i < table.Size(); ++i) {
    const TEData0& r = table.Records()[i];
    ASSERT_EQ(r.FileName, before[expected[i]]) << i;
    EXPECT_EQ(table.Find(r.FileName), &r) << r.FileName;
  }
  EXPECT_EQ(table.Records().back().FileName, "image.png");
  const TEData0& edited = *table.Find(names[7]);
  EXPECT_TRUE(edited.Edited && edited.Marked);
  EXPECT_EQ(edited.EchoCount, "5");
  EXPECT_EQ(table.Find(names[12])->EchoCount, std::to_string(12 % 9));
  EXPECT_TRUE(table.Find(names[12])->FromFile);
  // The searches follow the new order.
  EXPECT_EQ(table.NextMarked(table.Records().front().FileName), names[7]);
  EXPECT_EQ(table.NextUnfilled(names[0]), names[6]);
  EXPECT_EQ(table.PrevUnfilled(names[12]), names[11]);
  EXPECT_EQ(table.PrevMarked("image.png"), names[7]);

  // Records added after a sort come last and take part in the next one; a
  // position given to the table is a position in its new order.
  std::vector<std::string> later;
  for (int slot = 5; slot >= 0; --slot) later.push_back("26010400" + std::to_string(slot) + "0.png");
  later.push_back(names[3]);  // listed again: no second record
  table.AddFiles(later);
  table.CommitRecord("2601040010.png", "2", "", "10", "", "", false);
  times.clear();
  before.clear();
  for (const TEData0& r : table.Records()) {
    times.push_back(r.ObsTime);
    before.push_back(r.FileName);
  }
  ASSERT_EQ(table.Size(), names.size() + 7);
  const std::vector<std::uint32_t> again = ReferenceExchangeSort(times);
  table.SortByTime();
  for (std::size_t i = 0; i < table.Size(); ++i) {
    const TEData0& r = table.Records()[i];
    ASSERT_EQ(r.FileName, before[again[i]]) << i;
    EXPECT_EQ(table.Find(r.FileName), &r) << r.FileName;
  }
  const std::size_t at = names.size();  // the first image of the fourth day
  ASSERT_EQ(table.Records()[at + 1].FileName, "2601040010.png");
  table.FillEmptyCounts(at + 1);
  EXPECT_EQ(table.Find("2601040010.png")->LongEchoCount, "0");
  EXPECT_TRUE(table.Find("2601040000.png")->LongEchoCount.empty());
  EXPECT_EQ(table.NextUnfilled("2601040010.png"), "2601040020.png");
}

}  // namespace
}  // namespace velt
