/*
 * Tests EchoTable, the list of per-image records kept under their file names, through its public
 * calls only. The fixture fixes the clock reference to December 2026 before each test. Records are
 * created with AddFiles or StoreFromFile, changed with CommitRecord, ResetRecord and SortByTime,
 * and read back through Records, Find, GetRecord, the four searches and the two list calls. The
 * tests install their own recompress hook to count its calls and to make it succeed, decline or
 * throw.
 */
#include "core/echo_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>

namespace velt {
namespace {

class EchoTableTest : public ::testing::Test {
protected:
  // The reference month decides the year given to names: with December 2026, a two-digit year up
  // to 26 lies in the 2000s, and a name without a year is placed in 2026.
  EchoTableTest() { table.InitTable(ClockRefOf(2026, 12)); }

  // Returns the file names in the table's current order, so an order check needs no loop.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const TEData0& r : table.Records()) names.push_back(r.FileName);
    return names;
  }
  // Fills only the echo count and the minutes ("10"); long echo, memo and other count stay empty,
  // so a call with a non-empty echo is always a real change.
  void Commit(const std::string& name, const char* echo, bool mark = false) {
    table.CommitRecord(name, echo, "", "10", "", "", mark);
  }

  // A new table for each test, since gtest builds a new fixture for every TEST_F.
  EchoTable table;
};

TEST_F(EchoTableTest, AddFilesMakesFreshRecordsInListOrder) {
  // The repeated name is dropped and its first occurrence keeps its place.
  table.AddFiles({"2601021234.png", "image.png", "2601021234.png"});
  ASSERT_EQ(Names(), (std::vector<std::string>{"2601021234.png", "image.png"}));
  const TEData0& r = table.Records()[0];
  // Minute 34 falls in the slot that starts at 12:30; 6 minutes remain until the next slot at
  // 12:40, which gives ObsMinutes "6".
  EXPECT_EQ(r.SlotText, "2026/01/02 12:30");
  EXPECT_EQ(r.ObsMinutes, "6");
  EXPECT_EQ(r.ObsTime, NameToTime("2601021234.png", table.Clock()));
  EXPECT_TRUE(r.EchoCount.empty() && r.LongEchoCount.empty() && r.Memo.empty() && r.OtherCount.empty());
  EXPECT_FALSE(r.Marked || r.Edited || r.FromFile);
  // A fresh record still waits for its image to be recompressed.
  EXPECT_TRUE(r.PngPending);
  const TEData0& noStamp = table.Records()[1];
  // A name without an eight-digit stamp gets NoStampTime and neither a slot nor minutes.
  EXPECT_EQ(noStamp.ObsTime, NoStampTime);
  EXPECT_TRUE(noStamp.SlotText.empty());
  EXPECT_TRUE(noStamp.ObsMinutes.empty());

  // An empty list adds nothing and keeps the existing records.
  table.AddFiles(std::vector<std::string>{});
  EXPECT_EQ(table.Size(), 2u);
}

TEST_F(EchoTableTest, AddFilesKeepsRecordsLoadedFromTheDataFile) {
  // The loaded record exists before the listing, so it stays first although the list names it
  // second, and it keeps its values instead of being made fresh.
  table.StoreFromFile("2601021240.png", "3", "1", "0", "6", "NS");
  table.AddFiles({"2601021230.png", "2601021240.png"});
  ASSERT_EQ(Names(), (std::vector<std::string>{"2601021240.png", "2601021230.png"}));
  const TEData0& loaded = table.Records()[0];
  EXPECT_EQ(loaded.EchoCount, "3");
  EXPECT_EQ(loaded.Memo, "NS");
  EXPECT_TRUE(loaded.FromFile);
  // Data read from the file means its image needs no recompression.
  EXPECT_FALSE(loaded.PngPending);
}

TEST_F(EchoTableTest, CommitStoresChangesOnlyAndCallsTheHookOncePerImage) {
  std::vector<std::string> hookCalls;
  table.SetRecompressHook([&](const std::string& name) {
    hookCalls.push_back(name);
    return true;
  });
  table.AddFiles({"a.png"});

  // The same texts as stored: nothing happens but the mark.
  table.CommitRecord("a.png", "", "", "", "", "", true);
  EXPECT_FALSE(table.IsModified());
  EXPECT_TRUE(table.HasMarks());
  EXPECT_TRUE(hookCalls.empty());

  // Only Other Data changes: all five are stored, Edited, hook called.
  table.CommitRecord("a.png", "", "", "", "", "2", true);
  EXPECT_TRUE(table.IsModified());
  EXPECT_EQ(table.GetRecord("a.png").OtherCount, "2");
  EXPECT_EQ(hookCalls, std::vector<std::string>{"a.png"});
  // The hook returned true, so the image no longer counts as pending and later commits skip it.
  EXPECT_FALSE(table.Find("a.png")->PngPending);

  // A second change of the same image is not recompressed again.
  table.CommitRecord("a.png", "5", "1", "7", "IF, ES", "2", false);
  EXPECT_EQ(hookCalls.size(), 1u);
  const TRecordFields f = table.GetRecord("a.png");
  EXPECT_EQ(f.EchoCount, "5");
  EXPECT_EQ(f.LongEchoCount, "1");
  EXPECT_EQ(f.ObsMinutes, "7");
  EXPECT_EQ(f.Memo, "IF, ES");
  EXPECT_FALSE(f.Marked);
}

TEST_F(EchoTableTest, HookThatDidNotSaveKeepsTheImagePending) {
  int calls = 0;
  // Returning false means the image was not saved: it stays pending, and the next change calls the
  // hook again.
  table.SetRecompressHook([&](const std::string&) { return ++calls, false; });
  table.AddFiles({"a.png"});
  Commit("a.png", "1");
  Commit("a.png", "2");
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(table.Find("a.png")->PngPending);
}

TEST_F(EchoTableTest, FailingHookKeepsTheValuesButNotTheMark) {
  // The hook's exception leaves CommitRecord after the values and Edited were stored but before
  // the mark was applied.
  table.SetRecompressHook([](const std::string&) -> bool { throw std::runtime_error("locked"); });
  table.AddFiles({"a.png"});
  EXPECT_THROW(Commit("a.png", "4", true), std::runtime_error);
  const TEData0& r = *table.Find("a.png");
  EXPECT_EQ(r.EchoCount, "4");
  EXPECT_TRUE(r.Edited);
  EXPECT_TRUE(r.PngPending);
  EXPECT_FALSE(r.Marked);
}

TEST_F(EchoTableTest, MarkAloneDoesNotModify) {
  table.AddFiles({"a.png"});
  table.CommitRecord("a.png", "", "", "", "", "", true);
  EXPECT_TRUE(table.GetRecord("a.png").Marked);
  EXPECT_FALSE(table.IsModified());
}

TEST_F(EchoTableTest, ResetMakesTheRecordUnfilledAgain) {
  table.AddFiles({"2601021234.png"});
  // Both the load and the commit touch the record first, so the reset has to clear the values, the
  // flags and FromFile alike.
  table.StoreFromFile("2601021234.png", "1", "0", "0", "3", "x");
  table.CommitRecord("2601021234.png", "2", "1", "4", "NS", "1", true);
  table.ResetRecord("2601021234.png");
  const TEData0& r = *table.Find("2601021234.png");
  EXPECT_TRUE(r.EchoCount.empty() && r.LongEchoCount.empty() && r.Memo.empty() && r.OtherCount.empty());
  // The reset recomputes ObsMinutes from the name (34 past the hour gives 6) rather than emptying
  // it.
  EXPECT_EQ(r.ObsMinutes, "6");
  EXPECT_FALSE(r.Marked || r.Edited || r.FromFile);
  EXPECT_FALSE(table.IsModified());
  // ListDataLines replaces the vector's contents, so a table with no data gives an empty list.
  std::vector<std::string> lines{"stale"};
  table.ListDataLines(lines);
  EXPECT_TRUE(lines.empty());
}

TEST_F(EchoTableTest, NamesOutsideTheTable) {
  table.AddFiles({"a.png"});
  // A fresh record's values are shown; a reset does nothing.
  EXPECT_EQ(table.GetRecord("2601021234.png").SlotText, "2026/01/02 12:30");
  EXPECT_EQ(table.GetRecord("2601021234.png").ObsMinutes, "6");
  table.ResetRecord("nothing.png");
  EXPECT_EQ(table.Size(), 1u);
  // A commit keeps the tally in a new record at the end.
  Commit("2601021234.png", "3");
  ASSERT_EQ(table.Size(), 2u);
  EXPECT_EQ(table.Records()[1].EchoCount, "3");
  EXPECT_TRUE(table.Records()[1].Edited);
}

TEST_F(EchoTableTest, SortByTimeSkipsRunsOfConsecutiveSlots) {
  // 00:10 follows 00:00 by exactly ten minutes and is taken as in place.
  table.AddFiles({"2601010000.png", "2601010010.png", "2601010005.png"});
  table.SortByTime();
  EXPECT_EQ(Names(), (std::vector<std::string>{"2601010000.png", "2601010010.png", "2601010005.png"}));
}

TEST_F(EchoTableTest, SortByTimeMovesWholeRecords) {
  table.AddFiles({"image.png", "2601010030.png", "2601010010.png", "noname.png", "2601010020.png",
                  "2601010000.png"});
  // The commit marks and edits 0030 and the load fills 0000, so the checks below can tell whether
  // values and flags move with their names.
  Commit("2601010030.png", "3", true);
  table.StoreFromFile("2601010000.png", "7", "", "", "10", "memo");
  table.SortByTime();
  const std::vector<std::string> names = Names();
  ASSERT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
            (std::vector<std::string>{"2601010000.png", "2601010010.png", "2601010020.png",
                                      "2601010030.png"}));
  // Stamp-less names end up last.
  EXPECT_EQ(table.Records()[4].ObsTime, NoStampTime);
  EXPECT_EQ(table.Records()[5].ObsTime, NoStampTime);
  // Each record keeps its own values and flags, and is found under its name.
  const TEData0& edited = table.Records()[3];
  EXPECT_EQ(edited.EchoCount, "3");
  EXPECT_TRUE(edited.Marked && edited.Edited);
  const TEData0& loaded = table.Records()[0];
  EXPECT_EQ(loaded.Memo, "memo");
  EXPECT_TRUE(loaded.FromFile);
  for (std::size_t i = 0; i < table.Size(); ++i) {
    // Find must return the moved record's own address, so the name index has to follow every
    // exchange of the sort.
    EXPECT_EQ(table.Find(table.Records()[i].FileName), &table.Records()[i]);
  }
  // NextMarked, started from the first sorted record, reaches the one marked record.
  EXPECT_EQ(table.NextMarked("2601010000.png"), "2601010030.png");
}

TEST_F(EchoTableTest, SortByTimeOfAReversedSeries) {
  std::vector<std::string> names;
  // m runs 50, 40, ..., 0, so m / 10 is the tens digit: the names go from 2601010050.png down to
  // 2601010000.png.
  for (int m = 50; m >= 0; m -= 10) names.push_back("26010100" + std::to_string(m / 10) + "0.png");
  table.AddFiles(names);
  table.SortByTime();
  for (std::size_t i = 1; i < table.Size(); ++i) {
    // Consecutive records must be exactly ten minutes apart, which holds only if the reversed list
    // ends up fully ascending.
    EXPECT_EQ(table.Records()[i].ObsTime, table.Records()[i - 1].ObsTime + 10);
  }
}

TEST_F(EchoTableTest, ShuffledYearSortsAndStaysFindable) {
  // Three days of slots in a scrambled order: the index grows several times
  // and follows every exchange of the sort.
  std::vector<std::string> names;
  for (int i = 0; i < 432; ++i) {
    const int slot = (i * 173) % 432;  // 173 is prime to 432: every slot once
    char name[32];
    // For example, slot 150 gives day 1 + 150 / 144 = 2, hour 150 % 144 / 6 = 1 and tens digit 0,
    // so the name is 2501020100.png.
    std::snprintf(name, sizeof name, "2501%02d%02d%d0.png", 1 + slot / 144, slot % 144 / 6, slot % 6);
    names.push_back(name);
  }
  table.AddFiles(names);
  // names[5] is marked and given data before the sort, to check that both follow it to its new
  // place.
  table.CommitRecord(names[5], "5", "", "", "", "", true);
  table.SortByTime();
  for (std::size_t i = 0; i < table.Size(); ++i) {
    const TEData0& r = table.Records()[i];
    if (i > 0) {
      EXPECT_EQ(r.ObsTime, table.Records()[i - 1].ObsTime + 10) << i;
    }
    EXPECT_EQ(table.Find(r.FileName), &r) << r.FileName;
  }
  EXPECT_EQ(table.GetRecord(names[5]).EchoCount, "5");
  // The only mark, reached from the first sorted record.
  EXPECT_EQ(table.NextMarked(table.Records()[0].FileName), names[5]);
}

TEST_F(EchoTableTest, Searches) {
  // a: data, b: unfilled, c: data and marked, d: unfilled and marked, e: data
  table.AddFiles({"a.png", "b.png", "c.png", "d.png", "e.png"});
  Commit("a.png", "1");
  Commit("c.png", "1", true);
  table.CommitRecord("d.png", "", "", "", "", "", true);
  Commit("e.png", "1");

  // Each case pairs a search member with a start name and the name it must return; an empty string
  // means no record was found.
  struct Case {
    const char* why;
    std::string (EchoTable::*search)(std::string_view) const;
    const char* start;
    const char* expected;
  };
  const Case cases[] = {
      {"next unfilled counts the start", &EchoTable::NextUnfilled, "b.png", "b.png"},
      {"next unfilled after data", &EchoTable::NextUnfilled, "c.png", "d.png"},
      {"next unfilled: none after", &EchoTable::NextUnfilled, "e.png", ""},
      {"next unfilled: unknown start is past the end", &EchoTable::NextUnfilled, "x.png", ""},
      {"previous unfilled excludes the start", &EchoTable::PrevUnfilled, "d.png", "b.png"},
      {"previous unfilled: none before", &EchoTable::PrevUnfilled, "b.png", ""},
      {"previous unfilled: unknown start gives the last", &EchoTable::PrevUnfilled, "x.png", "d.png"},
      {"next marked excludes the start", &EchoTable::NextMarked, "c.png", "d.png"},
      {"next marked from an unmarked record", &EchoTable::NextMarked, "a.png", "c.png"},
      {"next marked from the last record", &EchoTable::NextMarked, "e.png", ""},
      {"next marked: unknown start", &EchoTable::NextMarked, "x.png", ""},
      {"previous marked", &EchoTable::PrevMarked, "e.png", "d.png"},
      {"previous marked excludes the start", &EchoTable::PrevMarked, "c.png", ""},
      {"previous marked: unknown start gives the last", &EchoTable::PrevMarked, "x.png", "d.png"},
  };
  for (const Case& c : cases) {
    // Calls the member through its pointer on the shared table, and prints the reason on failure.
    EXPECT_EQ((table.*c.search)(c.start), c.expected) << c.why;
  }
}

TEST_F(EchoTableTest, ListsInTableOrder) {
  table.AddFiles({"2601021234.png", "b.png", "c.png"});
  // The arguments after the name are echo, long echo, minutes, memo and other; the data line lists
  // them as echo, long echo, other, minutes and memo, and the memo's comma is written as it
  // stands.
  table.CommitRecord("2601021234.png", "3", "1", "6", "NS,IF", "", true);
  // c.png is marked but has no data, so it appears in the marked list and not among the data
  // lines.
  table.CommitRecord("c.png", "", "", "", "", "", true);
  std::vector<std::string> lines{"old"};
  table.ListDataLines(lines);
  // Empty counts stay empty here; only saving fills in "0".
  EXPECT_EQ(lines, std::vector<std::string>{"2601021234.png,2026/01/02 12:30,3,1,,6,NS,IF"});
  std::vector<std::string> marked{"old"};
  // Like ListDataLines, ListMarked replaces the vector's contents rather than appending to them.
  table.ListMarked(marked);
  EXPECT_EQ(marked, (std::vector<std::string>{"2601021234.png", "c.png"}));
}

TEST_F(EchoTableTest, ClearAndInitEmptyTheTable) {
  table.AddFiles({"a.png"});
  Commit("a.png", "1");
  // ClearTable empties the records, the index and the modified state but keeps the clock
  // reference; InitTable below replaces the reference as well.
  table.ClearTable();
  EXPECT_EQ(table.Size(), 0u);
  EXPECT_FALSE(table.IsModified());
  EXPECT_EQ(table.Find("a.png"), nullptr);
  table.AddFiles({"a.png"});
  EXPECT_EQ(table.Size(), 1u);
  table.InitTable(ClockRefOf(2030, 1));
  EXPECT_EQ(table.Size(), 0u);
  EXPECT_EQ(table.Clock().CurYY, 30);
}

TEST_F(EchoTableTest, ClockReferenceOutlivesAChangeOfDirectory) {
  // Started in December 2026; the directory changes after midnight of New
  // Year's Eve. The reference is the one read at the start, so an image of
  // 1 January without a year in its name still gets the year 2026.
  table.ClearTable();
  // Month 01 is not after the reference month 12, so the name takes the reference year 2026.
  table.AddFiles({"obs01010010.png"});
  EXPECT_EQ(table.Records()[0].SlotText, "2026/01/01 00:10");
}

}  // namespace
}  // namespace velt
