// Two observing sessions in one directory, through the files only: what the
// first session tallied and marked comes back in the second.

#include <gtest/gtest.h>

#include "core/echo_data_file.h"
#include "core/mark_list_file.h"
#include "core/start_session.h"
#include "core/temp_dir.h"

namespace velt {
namespace {

using testing::FileBytes;
using testing::StartSession;

TEST(Session, TallySaveCloseAndComeBack) {
  testing::TempDir dir;
  const std::vector<std::string> listing{"2612140000.png", "2612140010.png", "2612140020.png",
                                         "2612140030.png"};
  ScriptedDialogs dialogs;

  EchoTable first;
  StartSession(first, dir, listing);
  // The saved line "12,2,0,10,NS" shows the argument order: echoes, long echoes, minutes, memo.
  // The third count column is written as 0.
  first.CommitRecord("2612140000.png", "12", "2", "10", "NS", "", false);
  first.CommitRecord("2612140010.png", "9", "0", "10", "", "", true);
  first.CommitRecord("2612140020.png", "", "", "10", "", "", true);  // mark only
  // The first save finds no file, so it asks nothing.
  ASSERT_TRUE(SaveDataFile(first, dir / "veltdata.csv", dialogs, 0));
  SaveMarkList(first, dir / "marklist.txt");
  EXPECT_TRUE(dialogs.Log().empty());

  EchoTable second;
  StartSession(second, dir, listing);
  EXPECT_FALSE(second.IsModified());
  // The unfilled search from the first image skips 0010, whose counts came back from the data
  // file. It stops at 0020, whose mark alone came back through the mark list.
  EXPECT_EQ(second.NextUnfilled("2612140000.png"), "2612140020.png");
  EXPECT_EQ(second.GetRecord("2612140000.png").EchoCount, "12");
  EXPECT_EQ(second.GetRecord("2612140010.png").LongEchoCount, "0");
  EXPECT_TRUE(second.GetRecord("2612140010.png").Marked);
  EXPECT_TRUE(second.GetRecord("2612140020.png").Marked);
  EXPECT_EQ(second.PrevMarked("2612140030.png"), "2612140020.png");

  // Saving again asks first, and keeps the first session's file as ".bak".
  second.CommitRecord("2612140020.png", "4", "", "10", "", "", true);
  dialogs.Script(Answer::Yes);
  ASSERT_TRUE(SaveDataFile(second, dir / "veltdata.csv", dialogs, 0));
  // The backup is the first session's file: 0020, whose echo count was empty, was left out of it
  // although its minutes were given.
  EXPECT_EQ(FileBytes(dir / "veltdata.bak"),
            "2612140000.png,2026/12/14 00:00,12,2,0,10,NS\r\n"
            "2612140010.png,2026/12/14 00:10,9,0,0,10,\r\n");
  // An empty long echo count is written as 0.
  EXPECT_EQ(FileBytes(dir / "veltdata.csv"),
            "2612140000.png,2026/12/14 00:00,12,2,0,10,NS\r\n"
            "2612140010.png,2026/12/14 00:10,9,0,0,10,\r\n"
            "2612140020.png,2026/12/14 00:20,4,0,0,10,\r\n");
}

}  // namespace
}  // namespace velt
