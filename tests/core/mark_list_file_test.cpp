/*
 * Tests the mark list file. SaveMarkList writes the names of a table's marked records, one per
 * CRLF line in table order, and keeps the previous file as marklist.bak. LoadMarkList marks the
 * records whose names match whole lines of such a file. The fixture's table holds three listed
 * images, one with a non-ASCII name, and Marked reads the marks back in table order.
 */
#include "core/mark_list_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/echo_data_file.h"
#include "core/full_disk.h"
#include "core/temp_dir.h"

namespace velt {
namespace {

using testing::FileBytes;
using testing::PutFile;

class MarkListTest : public ::testing::Test {
protected:
  MarkListTest() {
    table.InitTable(ClockRefOf(2026, 12));
    table.AddFiles({"2601010000.png", "表.png", "2601010020.png"});
  }
  std::vector<std::string> Marked() const {
    std::vector<std::string> names;
    table.ListMarked(names);
    return names;
  }

  testing::TempDir dir;
  std::string path = dir / "marklist.txt";
  EchoTable table;
};

TEST_F(MarkListTest, WritesMarkedNamesInTableOrderAndKeepsTheOldFile) {
  PutFile(path, "old\r\n");
  // Marked in the opposite order to the listing: the file follows the table's order, not the order
  // of marking.
  table.CommitRecord("2601010020.png", "", "", "", "", "", true);
  table.CommitRecord("表.png", "", "", "", "", "", true);
  SaveMarkList(table, path);
  EXPECT_EQ(FileBytes(path), "表.png\r\n2601010020.png\r\n");
  EXPECT_EQ(FileBytes(dir / "marklist.bak"), "old\r\n");
  // The same marks again still rotate the backup.
  SaveMarkList(table, path);
  EXPECT_EQ(FileBytes(dir / "marklist.bak"), "表.png\r\n2601010020.png\r\n");
}

TEST_F(MarkListTest, AFullDiskLeavesTheFileAndItsBackupAsTheyWere) {
  PutFile(path, "2601010000.png\r\n");
  PutFile(dir / "marklist.bak", "older\r\n");
  table.CommitRecord("2601010020.png", "", "", "", "", "", true);
  table.CommitRecord("表.png", "", "", "", "", "", true);
  EXPECT_EQ(testing::WithFullDisk([&] { SaveMarkList(table, path); }), "FileError " + path + ": File too large");
  EXPECT_EQ(FileBytes(path), "2601010000.png\r\n");
  EXPECT_EQ(FileBytes(dir / "marklist.bak"), "older\r\n");
  // Only the file and its backup remain: the failed save left no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

TEST_F(MarkListTest, NoMarksLeaveTheFileAlone) {
  PutFile(path, "2601010000.png\r\n");
  // With nothing marked the file is neither rewritten nor backed up, and a missing one is not
  // created.
  SaveMarkList(table, path);
  EXPECT_EQ(FileBytes(path), "2601010000.png\r\n");
  EXPECT_FALSE(FileExists(dir / "marklist.bak"));
  SaveMarkList(table, dir / "none.txt");
  EXPECT_FALSE(FileExists(dir / "none.txt"));
}

TEST_F(MarkListTest, ReadsExactWholeLinesOnly) {
  table.SetMarked("2601010020.png");
  PutFile(path,
          "2601010000.png \r\n"   // trailing blank
          "2601010000.PNG\r\n"    // other letter case
          "\x95\x5c.png\r\n"      // the name in cp932, listed in UTF-8
          "gone.png\r\n"          // image no longer there
          "表.png\n");            // listed twice, LF only
  LoadMarkList(table, path);
  // Loading adds marks without clearing the one set before it and matches only exact names. It
  // adds no record for gone.png and does not count as a change to the table.
  EXPECT_EQ(Marked(), (std::vector<std::string>{"表.png", "2601010020.png"}));
  EXPECT_EQ(table.Size(), 3u);
  EXPECT_FALSE(table.IsModified());
  // Written again: each name once, as the listing gives it; the vanished
  // image no more.
  SaveMarkList(table, path);
  EXPECT_EQ(FileBytes(path), "表.png\r\n2601010020.png\r\n");
}

TEST_F(MarkListTest, MissingFileDoesNothing) {
  LoadMarkList(table, path);
  EXPECT_FALSE(table.HasMarks());
}

}  // namespace
}  // namespace velt
