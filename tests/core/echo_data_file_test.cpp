/*
 * Checks the echo data file, a text of comma-separated records with CR LF line ends, together with
 * its backup, the question before overwriting, write and read failures, and the text file helpers
 * below it. Each fixture test gets a fresh temporary directory, an EchoTable set up by InitTable,
 * and scripted dialogs that log every question. Writing goes through WriteDataFile or
 * SaveDataFile, and the result is compared byte for byte with FileBytes. Reading goes through
 * ReadDataFile, usually followed by AddFiles, which merges the names of a directory listing into
 * the records that were read.
 */
#include "core/echo_data_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "core/cp932.h"
#include "core/errors.h"
#include "core/full_disk.h"
#include "core/mark_list_file.h"
#include "core/temp_dir.h"
#include "core/text_file.h"

namespace velt {
namespace {

using testing::FileBytes;
using testing::PutFile;

// "ノイズ" in cp932.
const std::string kNoiseCp932 = "\x83\x6d\x83\x43\x83\x59";

class EchoDataFileTest : public ::testing::Test {
protected:
  // With this setup the table derives slot texts such as "2026/01/02 12:30" from a name like
  // "2601021230.png", as the expected lines show.
  EchoDataFileTest() { table.InitTable(ClockRefOf(2026, 12)); }

  // The lines the table would hand to the data file, taken through ListDataLines.
  std::vector<std::string> DataLines() const {
    std::vector<std::string> lines;
    table.ListDataLines(lines);
    return lines;
  }

  // Members are initialised in the order they are declared, and path is built from dir, so dir
  // must stay declared first.
  testing::TempDir dir;
  std::string path = dir / "veltdata.csv";
  EchoTable table;
  ScriptedDialogs dialogs;
};

// FormatDataLine joins the seven fields with commas just as they are, with no quoting and no
// filling, so an empty record gives six commas.
TEST(FormatDataLine, SevenFieldsAsTheyStand) {
  TEData0 r;
  r.FileName = "2601021234.png";
  r.SlotText = "2026/01/02 12:30";
  r.EchoCount = "3";
  r.LongEchoCount = "1";
  r.OtherCount = "0";
  r.ObsMinutes = "6";
  r.Memo = "NS";
  EXPECT_EQ(FormatDataLine(r), "2601021234.png,2026/01/02 12:30,3,1,0,6,NS");
  EXPECT_EQ(FormatDataLine(TEData0{}), ",,,,,,");
}

// Only records that hold data are written, sorted by time, whatever order the commits came in. The
// commit arguments are name, echo, long echo, minutes, memo, other and mark, so "2", "", "10"
// comes out as "2,0,0,10". A memo with commas is written without quotes.
TEST_F(EchoDataFileTest, WritesRecordsWithDataInTimeOrder) {
  table.AddFiles({"2601021240.png", "2601021230.png", "2601021250.png"});
  table.CommitRecord("2601021240.png", "2", "", "10", "", "", false);
  table.CommitRecord("2601021230.png", "3", "1", "6", StoredText("", "ノイズ,IF"), "", true);

  WriteDataFile(table, path);

  EXPECT_EQ(FileBytes(path),
            "2601021230.png,2026/01/02 12:30,3,1,0,6," + kNoiseCp932 + ",IF\r\n"
            "2601021240.png,2026/01/02 12:40,2,0,0,10,\r\n");
  // The empty counts of the saved records now show "0"; the save leaves the
  // table modified.
  EXPECT_EQ(table.GetRecord("2601021240.png").LongEchoCount, "0");
  EXPECT_EQ(table.GetRecord("2601021240.png").OtherCount, "0");
  EXPECT_EQ(table.GetRecord("2601021250.png").EchoCount, "");
  EXPECT_TRUE(table.IsModified());
}

// One fixture with every kind of line: a cp932 memo with commas, an orphan,
// empty lines (the second updates the record of the first), a short line, a
// duplicate name, a line of only a name.
std::string ReadFixture(const std::string& eol) {
  // Lines in the order the comment above gives. The fixture has no line end after its last line,
  // so that case is checked too.
  return "2601021230.png,2026/01/02 12:30,3,1,0,6," + kNoiseCp932 + ",IF,ES" + eol +
         "orphan.png,,1,2,3,4,x" + eol +  //
         eol +                            //
         "2601021240.png,whatever,5" + eol +
         "2601021230.png,,9,9,9,9,later" + eol +  //
         eol +                                    //
         "2601021250.png";
}

// After reading, the later line for 2601021230.png has replaced the earlier one, and the two empty
// lines have made one record with an empty name. The short line fills only its echo count, with
// the slot text taken from the name and not from "whatever". The name added by the listing alone
// is the sixth record, and it is not among the data lines.
TEST_F(EchoDataFileTest, ReadsEveryKindOfLineWithEitherLineEnd) {
  for (const char* eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
    table.InitTable(ClockRefOf(2026, 12));
    PutFile(path, ReadFixture(eol));
    ReadDataFile(table, path);
    table.AddFiles({"2601021230.png", "2601021240.png", "2601021300.png"});

    EXPECT_EQ(DataLines(), (std::vector<std::string>{
                               "2601021230.png,2026/01/02 12:30,9,9,9,9,later",
                               "orphan.png,,1,2,3,4,x",
                               ",,,,,,",
                               "2601021240.png,2026/01/02 12:40,5,,,,",
                               "2601021250.png,2026/01/02 12:50,,,,,",
                           }));
    ASSERT_EQ(table.Size(), 6u);
    EXPECT_EQ(table.Records()[5].FileName, "2601021300.png");
    const TEData0& first = table.Records()[0];
    // Records taken from the file count as unedited and unmarked, and reading them leaves the
    // table unmodified.
    EXPECT_TRUE(first.FromFile);
    EXPECT_FALSE(first.Edited || first.Marked || first.PngPending);
    EXPECT_FALSE(table.IsModified());
  }
}

// The memo is everything after the sixth comma, its commas included, and it is kept as cp932
// bytes; only ShownText converts it for display.
TEST_F(EchoDataFileTest, MemoWithCommasAndJapaneseReadsBackWhole) {
  PutFile(path, "2601021230.png,2026/01/02 12:30,3,1,0,6," + kNoiseCp932 + ",IF,ES\r\n");
  ReadDataFile(table, path);
  const TRecordFields f = table.GetRecord("2601021230.png");
  EXPECT_EQ(f.Memo, kNoiseCp932 + ",IF,ES");
  EXPECT_EQ(ShownText(f.Memo), "ノイズ,IF,ES");
  EXPECT_EQ(f.ObsMinutes, "6");
  EXPECT_EQ(f.OtherCount, "0");
}

// Writing fills empty echo counts with "0" but leaves empty minutes empty ("5,0,0,,"). The record
// with the empty name and the orphan are written after the timed records.
TEST_F(EchoDataFileTest, RoundTripSortsAndFillsCounts) {
  PutFile(path, ReadFixture("\r\n"));
  ReadDataFile(table, path);
  table.AddFiles({"2601021230.png", "2601021240.png", "2601021300.png"});
  WriteDataFile(table, path);
  EXPECT_EQ(FileBytes(path),
            "2601021230.png,2026/01/02 12:30,9,9,9,9,later\r\n"
            "2601021240.png,2026/01/02 12:40,5,0,0,,\r\n"
            "2601021250.png,2026/01/02 12:50,0,0,0,,\r\n"
            ",,0,0,0,,\r\n"
            "orphan.png,,1,2,3,4,x\r\n");
  // The backup holds the file exactly as it was read, its duplicate and empty lines included.
  EXPECT_EQ(FileBytes(dir / "veltdata.bak"), ReadFixture("\r\n"));
}

// A missing file is no error: the table keeps its one record and gains none.
TEST_F(EchoDataFileTest, ReadingAMissingFileDoesNothing) {
  table.AddFiles({"a.png"});
  ReadDataFile(table, dir / "none.csv");
  EXPECT_EQ(table.Size(), 1u);
}

// Invalid bytes stay bytes: they are shown as replacement characters, written back unchanged, and
// the lone lead byte 0x81 at the end of a memo does not swallow the CR LF after it.
TEST_F(EchoDataFileTest, BadBytesNeverBreakTheLines) {
  // 0x80 and 0xFF are no cp932; 0x81 is a lead byte without its trail.
  PutFile(path, "a.png,,1,,,,\x80\xff\x81\r\nb.png,,2,,,,\x95\x5c\r\n");
  ReadDataFile(table, path);
  ASSERT_EQ(table.Size(), 2u);
  EXPECT_EQ(ShownText(table.GetRecord("a.png").Memo), "\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(ShownText(table.GetRecord("b.png").Memo), "表");  // trail byte 0x5C is no backslash
  WriteDataFile(table, path);
  EXPECT_EQ(FileBytes(path), "a.png,,1,0,0,,\x80\xff\x81\r\nb.png,,2,0,0,,\x95\x5c\r\n");
}

// The name keeps the bytes of the listing, here UTF-8, so that it still matches on reading. The
// typed memo passes through StoredText: "雨" becomes cp932 and the emoji becomes a reference, while
// the typed "&#x41;" stays literal text because 'A' exists in cp932.
TEST_F(EchoDataFileTest, TypedCharactersOutsideCp932SurviveAsReferences) {
  table.AddFiles({"café.png"});
  table.CommitRecord("café.png", "1", "", "", StoredText("", "雨😀 &#x41;"), "", false);
  WriteDataFile(table, path);
  // The name stays as the listing gave it; the typed memo became cp932.
  EXPECT_EQ(FileBytes(path), "café.png,,1,0,0,,\x89\x4a&#x1F600; &#x41;\r\n");

  EchoTable again;
  again.InitTable(ClockRefOf(2026, 12));
  ReadDataFile(again, path);
  again.AddFiles({"café.png"});
  ASSERT_EQ(again.Size(), 1u);
  EXPECT_EQ(ShownText(again.GetRecord("café.png").Memo), "雨😀 &#x41;");
}

// Each CR and each LF becomes one blank, so "NS\r\nIF" is written as "NS  IF" with two blanks.
TEST_F(EchoDataFileTest, LineBreaksInsideAMemoNeverBreakTheLine) {
  // A memo pasted from several lines: its line breaks are written as blanks,
  // so the record stays one line and no bogus record appears on reading.
  table.AddFiles({"2601021230.png", "2601021240.png"});
  table.CommitRecord("2601021230.png", "1", "", "10", "NS\r\nIF\nES\r", "", false);
  table.CommitRecord("2601021240.png", "2", "", "10", "CW", "", false);
  WriteDataFile(table, path);
  EXPECT_EQ(FileBytes(path),
            "2601021230.png,2026/01/02 12:30,1,0,0,10,NS  IF ES \r\n"
            "2601021240.png,2026/01/02 12:40,2,0,0,10,CW\r\n");

  EchoTable again;
  again.InitTable(ClockRefOf(2026, 12));
  ReadDataFile(again, path);
  EXPECT_EQ(again.Size(), 2u);
}

// The name written with a reference in place of the wave dash reads back as the same name, so the
// listing's entry and the file's record stay one record (size 1).
TEST_F(EchoDataFileTest, NameWithAWaveDashStillMatchesItsImage) {
  // The wave dash of a Japanese input method has no cp932 code of its own;
  // written as the fullwidth tilde it would read back as another name, and
  // the tally would no longer belong to its image.
  table.AddFiles({"流星〜2601021234.png"});
  table.CommitRecord("流星〜2601021234.png", "4", "", "6", StoredText("", "〜NS"), "", false);
  WriteDataFile(table, path);

  EchoTable again;
  again.InitTable(ClockRefOf(2026, 12));
  ReadDataFile(again, path);
  again.AddFiles({"流星〜2601021234.png"});
  ASSERT_EQ(again.Size(), 1u);
  EXPECT_EQ(again.GetRecord("流星〜2601021234.png").EchoCount, "4");
  EXPECT_EQ(ShownText(again.GetRecord("流星〜2601021234.png").Memo), "〜NS");
}

// Each save first puts the previous contents of the data file into the backup, replacing any older
// backup; the second save's backup is therefore the first save's output.
TEST_F(EchoDataFileTest, BackupKeepsTheContentsBeforeTheLastSave) {
  table.AddFiles({"a.png"});
  PutFile(dir / "veltdata.bak", "older backup\r\n");
  PutFile(path, "first\r\n");
  table.CommitRecord("a.png", "1", "", "", "", "", false);
  WriteDataFile(table, path);
  EXPECT_EQ(FileBytes(dir / "veltdata.bak"), "first\r\n");
  table.CommitRecord("a.png", "2", "", "", "", "", false);
  WriteDataFile(table, path);
  EXPECT_EQ(FileBytes(dir / "veltdata.bak"), "a.png,,1,0,0,,\r\n");
  EXPECT_EQ(FileBytes(path), "a.png,,2,0,0,,\r\n");
}

// Only an extension in the last path component is replaced: the dot in "2026.12" belongs to a
// directory, so ".bak" is appended to "data".
TEST(BackupPathOf, ExtensionReplaced) {
  EXPECT_EQ(BackupPathOf("veltdata.csv"), "veltdata.bak");
  EXPECT_EQ(BackupPathOf("/obs/2026.12/data"), "/obs/2026.12/data.bak");
  EXPECT_EQ(BackupPathOf("/obs/marklist.txt"), "/obs/marklist.bak");
}

// The backup path of "copy.bak" is "copy.bak" itself, and the save must still end with the new
// contents in place.
TEST_F(EchoDataFileTest, ACopySavedUnderABackupNameIsNotDeletedByItsOwnBackup) {
  table.AddFiles({"a.png"});
  table.CommitRecord("a.png", "1", "", "", "", "", false);
  PutFile(dir / "copy.bak", "keep");
  WriteDataFile(table, dir / "copy.bak");
  EXPECT_EQ(FileBytes(dir / "copy.bak"), "a.png,,1,0,0,,\r\n");
}

// The last argument of SaveDataFile picks the language of the question: 1 gives English, 0
// Japanese. It returns false when the answer is No.
TEST_F(EchoDataFileTest, SaveAsksBeforeOverwriting) {
  table.AddFiles({"a.png"});
  table.CommitRecord("a.png", "1", "", "", "", "", false);

  // No file yet: no question.
  EXPECT_TRUE(SaveDataFile(table, path, dialogs, 0));
  EXPECT_TRUE(dialogs.Log().empty());

  // Answer No: nothing written, no backup.
  PutFile(path, "before\r\n");
  dialogs.Script(Answer::No);
  EXPECT_FALSE(SaveDataFile(table, path, dialogs, 1));
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].kind, "yesno");
  EXPECT_EQ(dialogs.Log()[0].text, path + " file exist.\rOver write OK?");
  EXPECT_EQ(FileBytes(path), "before\r\n");
  EXPECT_FALSE(FileExists(dir / "veltdata.bak"));

  // Answer Yes, in Japanese.
  dialogs.Script(Answer::Yes);
  EXPECT_TRUE(SaveDataFile(table, path, dialogs, 0));
  EXPECT_EQ(dialogs.Log()[1].text, path + "ファイルが既に存在します。\r上書きしてもよろしいですか？");
  EXPECT_EQ(FileBytes(path), "a.png,,1,0,0,,\r\n");
  EXPECT_EQ(FileBytes(dir / "veltdata.bak"), "before\r\n");
}

// The FileError carries the path and the system's error text, and the failed write leaves the memo
// and the modified flag as they were, so nothing is lost.
TEST_F(EchoDataFileTest, WriteFailureNamesTheFileAndKeepsTheTable) {
  table.AddFiles({"a.png"});
  table.CommitRecord("a.png", "1", "", "", "memo", "", true);
  const std::string unreachable = dir / "no-such-directory/veltdata.csv";
  try {
    WriteDataFile(table, unreachable);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Path(), unreachable);
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
  }
  EXPECT_EQ(table.GetRecord("a.png").Memo, "memo");
  EXPECT_TRUE(table.IsModified());
}

// WithFullDisk returns the error the write threw as text. Afterwards the data file and the backup
// are unchanged, and the directory holds only those two files, so no partial file is left behind.
TEST_F(EchoDataFileTest, AFullDiskLeavesTheFileAndItsBackupAsTheyWere) {
  table.AddFiles({"2601021230.png"});
  table.CommitRecord("2601021230.png", "3", "1", "6", "NS", "", false);
  PutFile(path, "2601021230.png,2026/01/02 12:30,2,0,0,10,\r\n");
  PutFile(dir / "veltdata.bak", "older\r\n");
  EXPECT_EQ(testing::WithFullDisk([&] { WriteDataFile(table, path); }),
            "FileError " + path + ": File too large");
  EXPECT_EQ(FileBytes(path), "2601021230.png,2026/01/02 12:30,2,0,0,10,\r\n");
  EXPECT_EQ(FileBytes(dir / "veltdata.bak"), "older\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);

  // The next save that succeeds keeps the good previous file as the backup.
  WriteDataFile(table, path);
  EXPECT_EQ(FileBytes(path), "2601021230.png,2026/01/02 12:30,3,1,0,6,NS\r\n");
  EXPECT_EQ(FileBytes(dir / "veltdata.bak"), "2601021230.png,2026/01/02 12:30,2,0,0,10,\r\n");
}

// Writing to /dev/full fails with "No space left on device", and reading a directory throws as
// well.
TEST(TextFile, DiskFullAndUnreadableFilesRaiseFileErrors) {
  try {
    WriteFileBytes("/dev/full", "a.png,,1,0,0,,\r\n");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Path(), "/dev/full");
    EXPECT_NE(std::string(e.what()).find("No space left on device"), std::string::npos) << e.what();
  }
  testing::TempDir dir;
  EXPECT_THROW(ReadFileBytes(dir.Path().string()), FileError);  // a directory
}

// Both readers report the path together with the system's text for EIO, and nothing more.
TEST(TextFile, ReadFailuresNameTheFile) {
  // A file that exists but cannot be read: the memory of the process itself
  // gives an input/output error at offset 0.
  const std::string unreadable = "/proc/self/mem";
  ASSERT_TRUE(FileExists(unreadable));
  EchoTable table;
  const std::vector<std::pair<const char*, std::function<void()>>> readers = {
      {"echo data file", [&] { ReadDataFile(table, unreadable); }},
      {"mark list", [&] { LoadMarkList(table, unreadable); }},
  };
  for (const auto& [what, read] : readers) {
    try {
      read();
      ADD_FAILURE() << what << ": no error";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Path(), unreadable) << what;
      EXPECT_EQ(std::string(e.what()), unreadable + ": " + std::strerror(EIO)) << what;
    }
  }
}

// The second argument caps how many bytes are read; a cap of 0 gives an empty result, and without
// a cap the whole file comes back.
TEST(TextFile, ReadStopsAtTheLimit) {
  testing::TempDir dir;
  PutFile(dir / "a.bin", std::string(70000, 'x') + "tail");
  EXPECT_EQ(ReadFileBytes(dir / "a.bin", 3), "xxx");
  EXPECT_EQ(ReadFileBytes(dir / "a.bin", 70002).size(), 70002u);
  EXPECT_EQ(ReadFileBytes(dir / "a.bin").size(), 70004u);
  EXPECT_EQ(ReadFileBytes(dir / "a.bin", 0), "");
}

// Lines end at LF, and a CR just before it is dropped. A final line end adds no empty line, and a
// CR on its own stays inside the line.
TEST(TextFile, SplitLines) {
  using Lines = std::vector<std::string_view>;
  EXPECT_EQ(SplitLines(""), Lines{});
  EXPECT_EQ(SplitLines("a\r\nb\r\n"), (Lines{"a", "b"}));
  EXPECT_EQ(SplitLines("a\nb"), (Lines{"a", "b"}));
  EXPECT_EQ(SplitLines("\r\n\r\n"), (Lines{"", ""}));
  EXPECT_EQ(SplitLines("a\rb\r\n"), (Lines{"a\rb"}));
}

}  // namespace
}  // namespace velt
