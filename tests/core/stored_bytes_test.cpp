// What came from bytes stays those bytes: texts of the data file and names of
// the directory listing are written back exactly as they were read, whatever
// encoding they are in, until the observer changes them.

#include <gtest/gtest.h>

#include <cstdio>

#include "core/cp932.h"
#include "core/echo_data_file.h"
#include "core/mark_list_file.h"
#include "core/start_session.h"
#include "core/temp_dir.h"

namespace velt {
namespace {

using testing::FileBytes;
using testing::StartSession;
using testing::PutFile;

std::string Byte(int b) { return std::string(1, static_cast<char>(b)); }

bool IsLead(int b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// One memo per line: every single byte that is no line end, every pair of a
// lead byte and a byte of the trail range (valid or not), and bytes as other
// programs leave them.
std::vector<std::string> Memos() {
  std::vector<std::string> memos;
  for (int b = 0x20; b <= 0xFF; ++b) memos.push_back(Byte(b));
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) memos.push_back(Byte(lead) + Byte(trail));
  }
  const char* stray[] = {
      "NS\x81",                         // a lead byte at the end of the line
      "\x81,IF",                        // a lead byte before a comma
      "\x81 \x82",                      // lead bytes before blanks
      "\x80\xA0\xFD\xFE\xFF",           // bytes that cp932 never uses
      "\xE9t\xE9 caf\xE9",              // Latin-1
      "\xE3\x83\x8E\xE3\x82\xA4\xE3\x82\xBA",  // UTF-8 from another editor
      "\x87\x90\x81\xE0",               // the NEC and the standard sign for "nearly equal"
      "\xED\x40\xFA\x5C",               // NEC-selected and IBM extensions of one character
      "&#x301C;&#xFFFD;&#x41;",         // references as this program writes them
  };
  for (const char* s : stray) memos.push_back(s);
  return memos;
}

TEST(StoredBytes, EveryCp932SequenceAndStrayBytesComeBackAsTheyWere) {
  testing::TempDir dir;
  const std::string path = dir / "veltdata.csv";
  const std::vector<std::string> memos = Memos();
  std::string file;
  for (std::size_t i = 0; i < memos.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "m%05zu.png", i);  // no stamp: the order stays
    file += std::string(name) + ",,1,0,0,," + memos[i] + "\r\n";
  }
  PutFile(path, file);

  EchoTable table;
  table.InitTable(ClockRefOf(2026, 12));
  ReadDataFile(table, path);
  ASSERT_EQ(table.Size(), memos.size());
  WriteDataFile(table, path);
  EXPECT_EQ(FileBytes(path), file);

  // The window shows each memo as text; committed unchanged, the record keeps
  // the bytes. A valid sequence shows as one character, and typed anew it
  // becomes cp932 again (the NEC and IBM twins become their standard codes).
  int valid = 0, twins = 0;
  for (std::size_t i = 0; i < memos.size(); ++i) {
    const std::string& memo = table.Records()[i].Memo;
    ASSERT_EQ(memo, memos[i]);
    const std::string shown = ShownText(memo);
    EXPECT_EQ(StoredText(memo, shown), memo) << ::testing::PrintToString(memo);
    if (memo.size() == 2 && IsLead(static_cast<unsigned char>(memo[0])) &&
        shown.find("\uFFFD") == std::string::npos) {
      ++valid;
      const std::string typed = StoredText("", shown);
      EXPECT_EQ(ShownText(typed), shown) << ::testing::PrintToString(memo);
      if (typed != memo) ++twins;
    }
  }
  EXPECT_GT(valid, 9000);
  EXPECT_GT(twins, 300);
}

// A name as a Windows machine writes it, kept in its cp932 bytes by the copy
// to Linux: no UTF-8.
const std::string kCp932Name = "\x8a\xcf\x91\xaa" "2601021234.png";  // 観測2601021234.png

TEST(StoredBytes, ANameOfNoUtf8CarriesItsValuesAndMarkThroughSaveAndRestart) {
  testing::TempDir dir;
  const std::vector<std::string> listing{kCp932Name, "2601021244.png"};
  EchoTable first;
  StartSession(first, dir, listing);
  first.CommitRecord(kCp932Name, "3", "1", "6", StoredText("", "ノイズ"), "", true);
  WriteDataFile(first, dir / "veltdata.csv");
  SaveMarkList(first, dir / "marklist.txt");
  EXPECT_EQ(FileBytes(dir / "veltdata.csv"),
            kCp932Name + ",2026/01/02 12:30,3,1,0,6,\x83\x6d\x83\x43\x83\x59\r\n");
  EXPECT_EQ(FileBytes(dir / "marklist.txt"), kCp932Name + "\r\n");

  EchoTable second;
  StartSession(second, dir, listing);
  ASSERT_EQ(second.Size(), 2u);
  EXPECT_EQ(second.GetRecord(kCp932Name).EchoCount, "3");
  EXPECT_TRUE(second.GetRecord(kCp932Name).Marked);
  EXPECT_EQ(second.NextUnfilled(kCp932Name), "2601021244.png");
  EXPECT_EQ(second.PrevMarked("2601021244.png"), kCp932Name);
  EXPECT_EQ(ShownName(kCp932Name), "観測2601021234.png");
}

// The same name in the other encoding: the listing and the files may have
// been made on different machines. Matching finds the record; the files keep
// the spelling they had, the searches give the listing's.
TEST(StoredBytes, ANameMatchesItsSpellingInTheOtherEncoding) {
  struct Case {
    const char* why;
    std::string listed;
    std::string inFile;
  } cases[] = {
      {"listed in UTF-8, written by Windows in cp932", "観測2601021234.png", kCp932Name},
      {"listed in cp932, written in UTF-8", kCp932Name, "観測2601021234.png"},
      {"a wave dash, written as a reference", "流星〜2601021234.png",
       "\x97\xac\x90\xaf&#x301C;2601021234.png"},
      // Halfwidth katakana whose cp932 bytes are also UTF-8 (here "μ").
      {"halfwidth katakana listed in UTF-8", "ﾎｼ2601021234.png", "\xce\xbc" "2601021234.png"},
      {"halfwidth katakana listed in cp932", "\xce\xbc" "2601021234.png", "ﾎｼ2601021234.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    testing::TempDir dir;
    const std::string line = c.inFile + ",2026/01/02 12:30,3,1,0,6,NS\r\n";
    PutFile(dir / "veltdata.csv", line);
    PutFile(dir / "marklist.txt", c.inFile + "\r\n");
    EchoTable table;
    StartSession(table, dir, {c.listed});
    ASSERT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.GetRecord(c.listed).EchoCount, "3");
    EXPECT_TRUE(table.GetRecord(c.listed).Marked);
    EXPECT_EQ(table.NextMarked(""), "");
    EXPECT_EQ(table.PrevMarked(""), c.listed);
    EXPECT_EQ(table.Records()[0].ImageName(), c.listed);
    WriteDataFile(table, dir / "veltdata.csv");
    SaveMarkList(table, dir / "marklist.txt");
    EXPECT_EQ(FileBytes(dir / "veltdata.csv"), line);
    EXPECT_EQ(FileBytes(dir / "marklist.txt"), c.inFile + "\r\n");
  }
}

// Names and lines of the window: the viewer and the searches show names and
// texts readably, whatever their bytes.
TEST(StoredBytes, ListsShowNamesAndTextsReadably) {
  testing::TempDir dir;
  PutFile(dir / "veltdata.csv", kCp932Name + ",,3,1,0,6,\x87\x90\x80\r\n" +
                                    "\xe6\xb5\x81.png,,1,0,0,10,\xe9\x9b\xa8\r\n");  // UTF-8 流, 雨
  EchoTable table;
  StartSession(table, dir, {});
  table.SetMarked(kCp932Name);
  std::vector<std::string> lines, marked;
  table.ListDataLines(lines);
  table.ListMarked(marked);
  EXPECT_EQ(lines, (std::vector<std::string>{"観測2601021234.png,2026/01/02 12:30,3,1,0,6,≒\uFFFD",
                                             "流.png,,1,0,0,10,雨"}));
  EXPECT_EQ(marked, std::vector<std::string>{"観測2601021234.png"});
}

}  // namespace
}  // namespace velt
