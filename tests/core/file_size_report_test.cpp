/*
 * Tests WriteFileSizeReport, which writes the directory entries whose names match the png mask,
 * each with its size, to filesize.csv in that directory and then shows a message. Each test builds
 * its files in a temporary directory, and ScriptedDialogs records every message shown.
 * WithFullDisk runs the save in a child process whose file-size limit makes writes fail.
 */
#include "core/file_size_report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/echo_data_file.h"
#include "core/errors.h"
#include "core/full_disk.h"
#include "core/temp_dir.h"

namespace velt {
namespace {

using testing::FileBytes;
using testing::PutFile;

TEST(FileSizeReport, NamesAndSizesInByteOrder) {
  testing::TempDir dir;
  PutFile(dir / "b.png", std::string(300, 'x'));
  PutFile(dir / "a.png", std::string(1200, 'x'));
  PutFile(dir / "B.png", "");
  PutFile(dir / "a.png.txt", "not an image");
  PutFile(dir / "veltdata.csv", "not an image");
  // Directories with a png name are listed too, with size 0.
  std::filesystem::create_directory(dir.Path() / "sub.png");
  std::filesystem::create_directory(dir.Path() / "表.png");
  PutFile(dir / ".hidden.png", "12");
  ScriptedDialogs dialogs;

  // The second argument 1 gives the English message; 0, used further down, gives the Japanese one.
  WriteFileSizeReport(dialogs, 1, dir.Path().string());

  // The order is by bytes: '.' before capitals, capitals before lower case, and the UTF-8 name
  // last; each line ends in CRLF.
  EXPECT_EQ(FileBytes(dir / "filesize.csv"),
            ".hidden.png,2\r\n"
            "B.png,0\r\n"
            "a.png,1200\r\n"
            "b.png,300\r\n"
            "sub.png,0\r\n"
            "表.png,0\r\n");
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].kind, "inform");
  EXPECT_EQ(dialogs.Log()[0].text, "File size Data saved to filesize.csv.");

  // A second run replaces the file, without backup.
  PutFile(dir / "b.png", "");
  WriteFileSizeReport(dialogs, 0, dir.Path().string());
  EXPECT_NE(FileBytes(dir / "filesize.csv").find("b.png,0\r\n"), std::string::npos);
  EXPECT_EQ(dialogs.Log()[1].text, "ファイルサイズのデータを filesize.csv に保存しました。");
  EXPECT_FALSE(FileExists(dir / "filesize.bak"));
}

TEST(FileSizeReport, AFullDiskKeepsTheOldReport) {
  testing::TempDir dir;
  PutFile(dir / "a.png", std::string(1200, 'x'));
  PutFile(dir / "b.png", std::string(300, 'x'));
  PutFile(dir / "filesize.csv", "a.png,1200\r\n");
  ScriptedDialogs dialogs;
  const std::string report = dir / "filesize.csv";
  // The outcome comes back from the child as text: the FileError with the report's path and the
  // system's message.
  EXPECT_EQ(testing::WithFullDisk([&] { WriteFileSizeReport(dialogs, 0, dir.Path().string()); }),
            "FileError " + report + ": File too large");
  // The error ended the report before its message.
  EXPECT_EQ(FileBytes(report), "a.png,1200\r\n");
}

TEST(FileSizeReport, SizesBeyondTwoGibibytesAreWrittenWhole) {
  // A size held in 32 bits would turn negative here; the report gives the
  // real size. The file is sparse: it takes no room on the disk.
  testing::TempDir dir;
  PutFile(dir / "big.png", "");
  // 3221225472 is 3 × 2^30, which is above 2^31 - 1.
  std::filesystem::resize_file(dir.Path() / "big.png", 3221225472u);
  ScriptedDialogs dialogs;
  WriteFileSizeReport(dialogs, 0, dir.Path().string());
  EXPECT_EQ(FileBytes(dir / "filesize.csv"), "big.png,3221225472\r\n");
}

TEST(FileSizeReport, NoImagesNoFileNoMessage) {
  testing::TempDir dir;
  PutFile(dir / "veltdata.csv", "x");
  ScriptedDialogs dialogs;
  // With no matching names, neither the file nor a message appears.
  WriteFileSizeReport(dialogs, 0, dir.Path().string());
  EXPECT_FALSE(FileExists(dir / "filesize.csv"));
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST(FileSizeReport, UnwritableReportRaisesAndSaysNothing) {
  testing::TempDir dir;
  PutFile(dir / "a.png", "x");
  // A directory in the report's place makes writing the report fail, so a FileError is raised
  // before any message.
  std::filesystem::create_directory(dir.Path() / "filesize.csv");
  ScriptedDialogs dialogs;
  EXPECT_THROW(WriteFileSizeReport(dialogs, 0, dir.Path().string()), FileError);
  EXPECT_TRUE(dialogs.Log().empty());
}

}  // namespace
}  // namespace velt
