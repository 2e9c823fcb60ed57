#include "core/directory_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/errors.h"
#include "core/file_names.h"
#include "core/temp_dir.h"

namespace velt {
namespace {

namespace fs = std::filesystem;
using testing::PutFile;

TEST(DirectoryListing, Masks) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  } cases[] = {
      {"2601021234.png", "*.png", true},
      {"A.PNG", "*.png", true},
      {"a.png.txt", "*.png", false},
      {".png", "*.png", true},
      {"png", "*.png", false},
      {"2601021234.png", "26??02*", true},
      {"2601021234.png", "26?02*", false},
      {"2601021234.png", "*12*4.png", true},
      {"abc", "a*b*c*", true},
      {"abc", "", false},
      {"", "*", true},
      {"\x8a\xcf.png", "*.PNG", true},
      {"\x83\x41.png", "\x83\x61*", false},  // a trail byte that looks like a letter keeps its case
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " " << c.mask;
}

TEST(DirectoryListing, RegularFilesByMaskInTheListsOrderAsTheirBytes) {
  testing::TempDir dir;
  const std::string cp932Name = "\x8a\xcf\x91\xaa" "2601021234.png";  // no UTF-8
  for (const std::string name : {"b.png", "A.PNG", "a.png", ".hidden.png", "notes.txt", "B.png"})
    PutFile(dir / name, "x");
  PutFile(dir / cp932Name, "x");
  fs::create_directory(dir.Path() / "folder.png");
  fs::create_symlink("b.png", dir.Path() / "link.png");
  fs::create_symlink("none.png", dir.Path() / "dead.png");
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);

  EXPECT_EQ(ListFileNames(dir.Path().string(), "*.png"),
            (std::vector<std::string>{"A.PNG", "a.png", "B.png", "b.png", "link.png", cp932Name}));
  EXPECT_EQ(ListFileNames(dir.Path().string(), "*.txt"), std::vector<std::string>{"notes.txt"});
  EXPECT_THROW(ListFileNames(dir / "missing", "*.png"), FileError);
}

TEST(DirectoryListing, SubdirectoriesInTheListsOrderAsTheirBytes) {
  testing::TempDir dir;
  const std::string cp932Name = "\x93\xfa\x96\x7b";  // no UTF-8
  for (const std::string& name : {std::string("night2"), std::string("Night1"), std::string(".hidden"), std::string("day.png"), cp932Name})
    fs::create_directory(dir.Path() / name);
  PutFile(dir / "file", "x");
  fs::create_directory_symlink("night2", dir.Path() / "linked");
  fs::create_symlink("none", dir.Path() / "dead");
  EXPECT_EQ(ListDirectoryNames(dir.Path().string()),
            (std::vector<std::string>{"day.png", "linked", "Night1", "night2", cp932Name}));
  EXPECT_THROW(ListDirectoryNames(dir / "missing"), FileError);
}

TEST(DirectoryListing, OrderIgnoresLetterCaseThenBytes) {
  EXPECT_TRUE(ListOrder("a.png", "B.png"));
  EXPECT_TRUE(ListOrder("A.png", "a.png"));
  EXPECT_FALSE(ListOrder("a.png", "A.png"));
  EXPECT_TRUE(ListOrder("a.png", "a.png2"));
  EXPECT_TRUE(ListOrder("z.png", "\x8a\xcf.png"));  // bytes above ASCII come last
  EXPECT_FALSE(ListOrder("a.png", "a.png"));
  // The second byte of a cp932 character is no letter.
  EXPECT_TRUE(SameIgnoringCase("\x83\x41.PNG", "\x83\x41.png"));
  EXPECT_FALSE(SameIgnoringCase("\x83\x41.png", "\x83\x61.png"));
  EXPECT_TRUE(SameIgnoringCase("ÄBC.png", "Äbc.PNG"));
}

}  // namespace
}  // namespace velt
