// The recovery journal: a session's changes, written line by line, bring a
// new session's table to the killed one's state, so that its save writes the
// very bytes the killed session would have written.

#include "core/echo_journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/echo_data_file.h"
#include "core/errors.h"
#include "core/full_disk.h"
#include "core/mark_list_file.h"
#include "core/start_session.h"
#include "core/temp_dir.h"

namespace velt {
namespace {

using testing::FileBytes;
using testing::PutFile;
using testing::StartSession;

const std::vector<std::string> Listing{"2612130000.png", "2612130010.png", "2612130020.png", "2612130030.png"};
// "NS,雨 流星" in cp932: a memo with commas and Japanese text, as the window
// stores it.
const std::string JapaneseMemo = "NS,\x89J \x97\xac\x90\xaf,";

// A commit as the window makes it: the record's line goes to the journal
// when the commit changes the record.
void Commit(EchoTable& table, EchoJournal& journal, const std::string& name, const std::string& echo,
            const std::string& longEcho, const std::string& other, const std::string& minutes,
            const std::string& memo, bool mark) {
  const TEData0* before = table.Find(name);
  const std::string last = before ? FormatJournalLine(*before) : std::string();
  table.CommitRecord(name, echo, longEcho, minutes, memo, other, mark);
  const std::string line = FormatJournalLine(*table.Find(name));
  if (line != last) journal.Append(line);
}

void Reset(EchoTable& table, EchoJournal& journal, const std::string& name) {
  const std::string last = FormatJournalLine(*table.Find(name));
  table.ResetRecord(name);
  const std::string line = FormatJournalLine(*table.Find(name));
  if (line != last) journal.Append(line);
}

TEST(EchoJournal, TheLineIsTheStateMarkAndTheDataFileLine) {
  EchoTable table;
  table.InitTable(ClockRefOf(2026, 12));
  table.AddFiles(Listing);
  table.CommitRecord("2612130010.png", "3", "1", "10", JapaneseMemo, "", true);
  EXPECT_EQ(FormatJournalLine(*table.Find("2612130010.png")),
            "EM,2612130010.png,2026/12/13 00:10,3,1,,10,NS,\x89J \x97\xac\x90\xaf,");
  EXPECT_EQ(FormatJournalLine(*table.Find("2612130000.png")), "N-,2612130000.png,2026/12/13 00:00,,,,10,");
  table.StoreFromFile("2612130020.png", "5", "0", "0", "10", "a\r\nb");
  table.SetMarked("2612130020.png");
  // One record, one line: a line break in a memo is a blank, as in the data file.
  EXPECT_EQ(FormatJournalLine(*table.Find("2612130020.png")), "FM,2612130020.png,2026/12/13 00:20,5,0,0,10,a  b");
}

TEST(EchoJournal, LinesThatAreNoEntry) {
  struct Case {
    const char* what;
    std::string line;
    bool parses;
  };
  const Case cases[] = {
      {"an edited record", "E-,a.png,,1,0,0,10,NS", true},
      {"a memo with commas runs to the end", "EM,a.png,,1,0,0,10,NS,IF,", true},
      {"a reset record", "N-,a.png,,,,,10,", true},
      {"values from the data file", "FM,a.png,,1,0,0,10,", true},
      {"empty", "", false},
      {"state only", "EM", false},
      {"no comma after the mark", "EMa.png,,1,0,0,10,", false},
      {"unknown state", "XM,a.png,,1,0,0,10,", false},
      {"unknown mark", "E?,a.png,,1,0,0,10,", false},
      {"a data file line", "a.png,,1,0,0,10,NS", false},
      {"fewer than seven fields", "EM,a.png,,1,0,0", false},
      {"no name", "EM,,,1,0,0,10,", false},
      {"zeros a power cut left", std::string(24, '\0'), false},
      {"a NUL inside", std::string("EM,a.png,,1,0,0,10,N\0S", 22), false},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseJournalLine(c.line).has_value(), c.parses) << c.what;
  const auto entry = ParseJournalLine("EM,a.png,2026/12/13 00:10,3,1,2,9,NS,\x89J,");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->State, 'E');
  EXPECT_TRUE(entry->Marked);
  EXPECT_EQ(entry->FileName, "a.png");
  EXPECT_EQ(entry->EchoCount, "3");
  EXPECT_EQ(entry->LongEchoCount, "1");
  EXPECT_EQ(entry->OtherCount, "2");
  EXPECT_EQ(entry->ObsMinutes, "9");
  EXPECT_EQ(entry->Memo, "NS,\x89J,");
}

// The whole cycle: a session tallies with the journal on and is killed; the
// next session replays the journal and saves the same bytes that the killed
// one would have saved. The save then removes the journal.
TEST(EchoJournal, ReplayBringsBackWhatTheKilledSessionHeld) {
  testing::TempDir dir;
  testing::TempDir elsewhere;
  // The data file of an earlier run: the journal's changes come after it.
  PutFile(dir / "veltdata.csv",
          "2612130000.png,2026/12/13 00:00,7,0,0,10,old\r\n"
          "2612130020.png,2026/12/13 00:20,4,1,0,10,\r\n"
          "2612130030.png,2026/12/13 00:30,2,0,0,10,gone\r\n");

  EchoTable killed;
  StartSession(killed, dir, Listing);
  EchoJournal journal;
  journal.SetDirectory(dir.Path().string());
  Commit(killed, journal, "2612130000.png", "3", "1", "", "10", JapaneseMemo, false);  // over the file's values
  Commit(killed, journal, "2612130010.png", "0", "0", "", "10", "", true);             // a zero is data
  Commit(killed, journal, "2612130010.png", "0", "0", "", "10", "", true);             // no change: no line
  Commit(killed, journal, "2612130020.png", "4", "1", "0", "10", "", true);            // the mark alone
  Commit(killed, journal, "2612130000.png", "5", "1", "", "10", JapaneseMemo, false);  // later wins
  Reset(killed, journal, "2612130030.png");                                           // out of the data file
  journal.WaitFlushed();
  WriteDataFile(killed, elsewhere / "veltdata.csv");
  SaveMarkList(killed, elsewhere / "marklist.txt");

  const JournalContents contents = ReadJournal(journal.Path());
  EXPECT_EQ(contents.Damaged, 0u);
  ASSERT_EQ(contents.Entries.size(), 5u);
  EXPECT_EQ(FileBytes(journal.Path()),
            "E-,2612130000.png,2026/12/13 00:00,3,1,,10,NS,\x89J \x97\xac\x90\xaf,\r\n"
            "EM,2612130010.png,2026/12/13 00:10,0,0,,10,\r\n"
            "FM,2612130020.png,2026/12/13 00:20,4,1,0,10,\r\n"
            "E-,2612130000.png,2026/12/13 00:00,5,1,,10,NS,\x89J \x97\xac\x90\xaf,\r\n"
            "N-,2612130030.png,2026/12/13 00:30,,,,10,\r\n");

  EchoTable next;
  StartSession(next, dir, Listing);
  ReplayJournal(next, contents.Entries);
  EXPECT_TRUE(next.IsModified());
  EXPECT_EQ(next.GetRecord("2612130000.png").Memo, JapaneseMemo);
  EXPECT_FALSE(next.Find("2612130020.png")->Edited) << "the mark alone makes no edit";
  WriteDataFile(next, dir / "veltdata.csv");
  SaveMarkList(next, dir / "marklist.txt");
  EXPECT_EQ(FileBytes(dir / "veltdata.csv"), FileBytes(elsewhere / "veltdata.csv"));
  EXPECT_EQ(FileBytes(dir / "marklist.txt"), FileBytes(elsewhere / "marklist.txt"));

  journal.Remove();
  EXPECT_FALSE(FileExists(journal.Path()));
  journal.Remove();  // nothing to remove is fine
  Commit(next, journal, "2612130030.png", "1", "0", "", "10", "", false);
  EXPECT_EQ(ReadJournal(journal.Path()).Entries.size(), 1u) << "only the changes since the save";
}

TEST(EchoJournal, ReplayOfNamesAndMarks) {
  EchoTable table;
  table.InitTable(ClockRefOf(2026, 12));
  table.AddFiles(Listing);
  table.SetMarked("2612130000.png");  // from the mark list
  const std::vector<JournalEntry> entries{
      {'F', false, "2612130000.png", "9", "9", "9", "9", "ignored"},  // the mark cleared, values kept
      {'E', true, "2612122350.png", "1", "0", "0", "10", ""},         // an image gone: still a record
      {'N', true, "2612130010.png", "", "", "", "10", ""},            // a mark on an empty record
  };
  ReplayJournal(table, entries);
  EXPECT_FALSE(table.GetRecord("2612130000.png").Marked);
  EXPECT_EQ(table.GetRecord("2612130000.png").EchoCount, "");
  EXPECT_FALSE(table.Find("2612130000.png")->HasData());
  ASSERT_NE(table.Find("2612122350.png"), nullptr);
  EXPECT_EQ(table.Records().back().FileName, "2612122350.png");
  EXPECT_TRUE(table.Find("2612122350.png")->Edited);
  EXPECT_TRUE(table.GetRecord("2612130010.png").Marked);
  EXPECT_FALSE(table.Find("2612130010.png")->HasData());
}

// Names and memos are bytes: a name in cp932 and bytes of no encoding come
// back as they were written.
TEST(EchoJournal, NamesAndMemosStayTheirBytes) {
  testing::TempDir dir;
  const std::string name = "\x8a\xcf\x91\xaa" "2612130000.png";  // "観測" in cp932
  const std::string memo = "\xff\x81,\x80&#x301C;";
  EchoTable table;
  table.InitTable(ClockRefOf(2026, 12));
  table.AddFiles(std::vector<std::string>{name});
  EchoJournal journal;
  journal.SetDirectory(dir.Path().string());
  Commit(table, journal, name, "2", "0", "", "10", memo, true);
  const JournalContents contents = ReadJournal(journal.Path());
  ASSERT_EQ(contents.Entries.size(), 1u);
  EXPECT_EQ(contents.Entries[0].FileName, name);
  EXPECT_EQ(contents.Entries[0].Memo, memo);
}

TEST(EchoJournal, DamagedLinesAreSkippedAndCounted) {
  testing::TempDir dir;
  const std::string path = dir / JournalFileName;
  // A damaged line in the middle, and a last line cut short by a crash
  // (which would parse, but is not what was stored).
  PutFile(path,
          "E-,2612130000.png,,3,0,0,10,\r\n"
          "E-,2612130010.png,,4\r\n"
          "EM,2612130020.png,,5,0,0,10,\r\n"
          "EM,2612130030.png,,1,0,0,10,N");
  const JournalContents contents = ReadJournal(path);
  EXPECT_EQ(contents.Damaged, 2u);
  ASSERT_EQ(contents.Entries.size(), 2u);
  EXPECT_EQ(contents.Entries[1].FileName, "2612130020.png");
  EXPECT_TRUE(ReadJournal(dir / "missing").Entries.empty());

  // The next line appended stands on a line of its own; the one cut short
  // stays damaged.
  EchoJournal journal;
  journal.SetDirectory(dir.Path().string());
  journal.Append("N-,2612130030.png,,,,,10,");
  const JournalContents after = ReadJournal(path);
  EXPECT_EQ(after.Damaged, 2u);
  ASSERT_EQ(after.Entries.size(), 3u);
  EXPECT_EQ(after.Entries[2].State, 'N');
}

TEST(EchoJournal, SetAsideReplacesAnOlderBackup) {
  testing::TempDir dir;
  PutFile(dir / ".veltdata.journal.bak", "older\r\n");
  EchoJournal journal;
  journal.SetDirectory(dir.Path().string());
  journal.Append("E-,2612130000.png,,3,0,0,10,");
  journal.SetAside();
  EXPECT_FALSE(FileExists(journal.Path()));
  EXPECT_EQ(FileBytes(dir / ".veltdata.journal.bak"), "E-,2612130000.png,,3,0,0,10,\r\n");
  journal.SetAside();  // nothing to set aside: the backup stays
  EXPECT_EQ(FileBytes(dir / ".veltdata.journal.bak"), "E-,2612130000.png,,3,0,0,10,\r\n");
  journal.Rewrite({"N-,2612130000.png,,,,,10,"});
  journal.Append("E-,2612130010.png,,1,0,0,10,");
  EXPECT_EQ(FileBytes(journal.Path()), "N-,2612130000.png,,,,,10,\r\nE-,2612130010.png,,1,0,0,10,\r\n");
}

TEST(EchoJournal, AJournalThatCannotBeWrittenSaysSo) {
  testing::TempDir dir;
  ::chmod(dir.Path().c_str(), 0555);
  const std::string outcome = testing::AsOrdinaryUser([&] {
    EchoJournal journal;
    journal.SetDirectory(dir.Path().string());
    try {
      journal.Append("E-,2612130000.png,,3,0,0,10,");
    } catch (const FileError& e) {
      return std::string(e.what());
    }
    return std::string("appended");
  });
  ::chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(outcome, dir / JournalFileName + ": Permission denied");
}

// A disk that fills in the middle of a line: the part written is cut off
// again, so that the lines before stay whole and the next one starts clean.
TEST(EchoJournal, ALineWrittenInPartIsCutOff) {
  testing::TempDir dir;
  const std::string outcome = testing::InChildProcess(
      [&] {
        EchoJournal journal;
        journal.SetDirectory(dir.Path().string());
        journal.Append("E-,a.png,,1,0,0,10,");  // 21 bytes
        journal.Append("E-,b.png,,2,0,0,10,");  // the disk is full after 30
      },
      30);
  EXPECT_EQ(outcome, "FileError " + dir / JournalFileName + ": File too large");
  EXPECT_EQ(FileBytes(dir / JournalFileName), "E-,a.png,,1,0,0,10,\r\n");
}

}  // namespace
}  // namespace velt
