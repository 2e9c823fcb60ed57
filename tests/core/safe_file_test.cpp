#include "core/safe_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/errors.h"
#include "core/full_disk.h"
#include "core/temp_dir.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using testing::FileBytes;
using testing::PutFile;
using testing::InChildProcess;
using testing::WithFullDisk;

class SafeFileTest : public ::testing::Test {
protected:
  // Every entry of the directory, hidden ones included: a save leaves no
  // temporary file behind, whatever happened.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  mode_t Mode(const std::string& path) const {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
  }

  testing::TempDir dir;
  std::string path = dir / "veltdata.csv";
  std::string backup = dir / "veltdata.bak";
};

using Names = std::vector<std::string>;

TEST_F(SafeFileTest, ReplacesTheFileKeepingItsPermissionBits) {
  WriteFileBytes(path, "first");
  EXPECT_EQ(FileBytes(path), "first");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(Mode(path), 0666 & ~mask);

  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  WriteFileBytes(path, "second, longer");
  EXPECT_EQ(FileBytes(path), "second, longer");
  EXPECT_EQ(Mode(path), 0640u);
  WriteFileBytes(path, "");
  EXPECT_EQ(FileBytes(path), "");
  EXPECT_EQ(Listing(), Names{"veltdata.csv"});
}

TEST_F(SafeFileTest, ASymbolicLinkStaysALinkToTheReplacedFile) {
  fs::create_directory(dir.Path() / "shared");
  PutFile(dir / "shared/veltview.ini", "old");
  fs::create_symlink("shared/veltview.ini", dir.Path() / "veltview.ini");
  WriteFileBytes(dir / "veltview.ini", "new");
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "veltview.ini"));
  EXPECT_EQ(FileBytes(dir / "shared/veltview.ini"), "new");
  EXPECT_EQ(Listing(), (Names{"shared", "veltview.ini"}));
}

TEST_F(SafeFileTest, WhatCannotBeReplacedIsReportedOrWrittenInPlace) {
  // A device is written where it stands (/dev/full in the text file tests).
  WriteFileBytes("/dev/null", "gone");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  fs::create_directory(dir.Path() / "veltdata.csv");
  EXPECT_THROW(WriteFileBytes(path, "x"), FileError);
  const std::string unreachable = dir / "no-such-directory/veltdata.csv";
  try {
    WriteFileBytes(unreachable, "x");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), unreachable + ": No such file or directory");
  }
  EXPECT_EQ(Listing(), Names{"veltdata.csv"});
}

TEST_F(SafeFileTest, AReadOnlyFileIsRefusedEvenInAWritableDirectory) {
  PutFile(path, "protected");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // Root passes every permission check: the refusal is tried as "nobody".
  std::string outcome;
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(dir.Path().c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    outcome = InChildProcess([&] {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) throw std::runtime_error("setuid");
      WriteFileBytes(path, "replaced");
    });
  } else {
    outcome = InChildProcess([&] { WriteFileBytes(path, "replaced"); });
  }
  EXPECT_EQ(outcome, "FileError " + path + ": Permission denied");
  EXPECT_EQ(FileBytes(path), "protected");
  EXPECT_EQ(Listing(), Names{"veltdata.csv"});
}

TEST_F(SafeFileTest, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  PutFile(path, "old contents");
  EXPECT_EQ(WithFullDisk([&] { WriteFileBytes(path, std::string(4096, 'n')); }),
            "FileError " + path + ": File too large");
  EXPECT_EQ(FileBytes(path), "old contents");
  EXPECT_EQ(Listing(), Names{"veltdata.csv"});
  // A new file that cannot be written is not made at all.
  EXPECT_EQ(WithFullDisk([&] { WriteFileBytes(dir / "new.csv", std::string(4096, 'n')); }),
            "FileError " + (dir / "new.csv") + ": File too large");
  EXPECT_EQ(Listing(), Names{"veltdata.csv"});
}

TEST_F(SafeFileTest, BackupRotationAfterTheNewFileIsComplete) {
  // No file yet: no backup.
  WriteFileBytesKeepingBackup(path, backup, "first");
  EXPECT_EQ(Listing(), Names{"veltdata.csv"});
  // Each save: the new file in place, the previous one as the backup.
  PutFile(backup, "older backup");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  WriteFileBytesKeepingBackup(path, backup, "second");
  EXPECT_EQ(FileBytes(path), "second");
  EXPECT_EQ(FileBytes(backup), "first");
  EXPECT_EQ(Mode(path), 0600u);
  WriteFileBytesKeepingBackup(path, backup, "third");
  EXPECT_EQ(FileBytes(path), "third");
  EXPECT_EQ(FileBytes(backup), "second");
  EXPECT_EQ(Listing(), (Names{"veltdata.bak", "veltdata.csv"}));

  // On a full disk both files stay as they were.
  EXPECT_EQ(WithFullDisk([&] { WriteFileBytesKeepingBackup(path, backup, std::string(4096, 'n')); }),
            "FileError " + path + ": File too large");
  EXPECT_EQ(FileBytes(path), "third");
  EXPECT_EQ(FileBytes(backup), "second");
  EXPECT_EQ(Listing(), (Names{"veltdata.bak", "veltdata.csv"}));
}

TEST_F(SafeFileTest, BackupRotationEdgeCases) {
  // A file saved under its own backup name is simply replaced.
  PutFile(backup, "copy");
  WriteFileBytesKeepingBackup(backup, backup, "new copy");
  EXPECT_EQ(FileBytes(backup), "new copy");
  EXPECT_EQ(Listing(), Names{"veltdata.bak"});
  fs::remove(backup);

  // A backup name taken by a directory: the save still happens.
  PutFile(path, "previous");
  fs::create_directory(backup);
  WriteFileBytesKeepingBackup(path, backup, "saved");
  EXPECT_EQ(FileBytes(path), "saved");
  EXPECT_TRUE(fs::is_directory(backup));
  EXPECT_EQ(Listing(), (Names{"veltdata.bak", "veltdata.csv"}));
  fs::remove(backup);

  // A link under the data file's name moves to the backup name as a link.
  PutFile(dir / "elsewhere.csv", "linked");
  fs::remove(path);
  fs::create_symlink("elsewhere.csv", path);
  WriteFileBytesKeepingBackup(path, backup, "saved");
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(FileBytes(path), "saved");
  EXPECT_TRUE(fs::is_symlink(backup));
  EXPECT_EQ(FileBytes(dir / "elsewhere.csv"), "linked");
}

}  // namespace
}  // namespace velt
