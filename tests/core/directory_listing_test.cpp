/*
 * Checks how names in a directory are picked and ordered: MatchesMask filters names by a wildcard
 * mask, and ListFileNames and ListDirectoryNames build real listings that are compared with
 * vectors sorted by ListOrder. Each listing test fills a fresh temporary directory with regular
 * files, directories, symbolic links, a named pipe and cp932 names that are no UTF-8. The last
 * tests check NameList's case-blind lookup and the ordering rules that the listings rely on.
 */
#include "core/directory_listing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <random>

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

// Only regular files and links to them are listed: the directory "folder.png", the dangling link
// "dead.png", the pipe and the dot file are left out even though they fit the mask. Names that
// differ only in case are ordered by their bytes, so "A.PNG" comes before "a.png", and the cp932
// name comes last.
TEST(DirectoryListing, RegularFilesByMaskInTheListsOrderAsTheirBytes) {
  testing::TempDir dir;
  const std::string cp932Name = "\x8a\xcf\x91\xaa" "2601021234.png";  // no UTF-8
  for (const std::string name : {"b.png", "A.PNG", "a.png", ".hidden.png", "notes.txt", "B.png"})
    PutFile(dir / name, "x");
  PutFile(dir / cp932Name, "x");
  fs::create_directory(dir.Path() / "folder.png");
  fs::create_symlink("b.png", dir.Path() / "link.png");
  fs::create_symlink("none.png", dir.Path() / "dead.png");
  // A named pipe is no regular file, so the mask alone does not decide what gets listed.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);

  EXPECT_EQ(ListFileNames(dir.Path().string(), "*.png").ToVector(),
            (std::vector<std::string>{"A.PNG", "a.png", "B.png", "b.png", "link.png", cp932Name}));
  EXPECT_EQ(ListFileNames(dir.Path().string(), "*.txt").ToVector(), std::vector<std::string>{"notes.txt"});
  // A directory that does not exist throws FileError and does not give an empty list.
  EXPECT_THROW(ListFileNames(dir / "missing", "*.png"), FileError);
}

// "day.png" is a directory, so it is listed here whatever its extension; the link "linked" counts
// because it leads to a directory, and the regular file, the dangling link and ".hidden" are left
// out.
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

TEST(DirectoryListing, ListsInTheListsOrderWhateverTheNamesShare) {
  // Names that share a long start and differ after it, in case, in length
  // and in their last bytes: the listing sorts them as ListOrder does.
  testing::TempDir dir;
  // A fixed seed makes every run build the same 300 names.
  std::mt19937 random(5);
  std::vector<std::string> names;
  const char* const starts[] = {"obs26010", "OBS26010", "obs2601"};
  const char* const ends[] = {".png", ".PNG", "a.png", "A.png", "0.png", ""};
  for (int i = 0; i < 300; ++i) {
    std::string name = starts[random() % 3];
    for (int digits = static_cast<int>(random() % 12); digits > 0; --digits) name += char('0' + random() % 3);
    name += ends[random() % 6];
    // Names whose last four bytes do not fold to ".png" get it appended, e.g. "obs2601012" becomes
    // "obs2601012.png", so that the mask takes every file made.
    if (name.size() < 4 || FoldedName(name.substr(name.size() - 4)) != ".png") name += ".png";
    // A directory cannot hold the same name twice, so a repeat is skipped rather than written
    // again.
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(name);
    PutFile(dir / name, "");
  }
  // The expected listing is the same names sorted with ListOrder itself.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return ListOrder(a, b); });
  EXPECT_EQ(ListFileNames(dir.Path().string(), "*.png").ToVector(), names);
}

// FindIgnoringCase returns the index of the first name equal under case folding, and
// NameList::npos when there is none.
TEST(DirectoryListing, FindsANameIgnoringCaseAtTheFirstPlaceItHas) {
  const NameList list(std::vector<std::string>{"A.PNG", "a.png", "B.png", "\x83\x41.png", "obs2601021234.png"});
  constexpr std::size_t none = NameList::npos;
  const struct Case {
    const char* why;
    const char* name;
    std::size_t place;
  } cases[] = {
      {"two names that differ only in case: the first", "a.png", 0},
      {"its own spelling finds the first too", "A.PNG", 0},
      {"any case", "b.PNG", 2},
      {"a name longer than a short string", "OBS2601021234.png", 4},
      {"a cp932 letter keeps its trail byte", "\x83\x41.PNG", 3},
      {"a trail byte is no letter", "\x83\x61.png", none},
      {"not listed", "c.png", none},
      {"empty", "", none},
  };
  // In "\x83\x41.PNG" only the extension folds: the trail byte 0x41 is compared as it stands, so
  // "\x83\x61.png" finds nothing.
  for (const Case& c : cases) EXPECT_EQ(list.FindIgnoringCase(c.name), c.place) << c.why;
  EXPECT_EQ(list.size(), 5u);
  EXPECT_EQ(list[3], "\x83\x41.png");
  EXPECT_EQ(list.ToVector().back(), "obs2601021234.png");
  EXPECT_EQ(NameList().FindIgnoringCase("a.png"), none);
}

// ListOrder compares names with case ignored first and uses the bytes only to break ties; a proper
// prefix comes first, and equal names give false, as a strict order must.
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
  // The multi-byte UTF-8 of "Ä" is the same in both names, so only the ASCII letters need folding.
  EXPECT_TRUE(SameIgnoringCase("ÄBC.png", "Äbc.PNG"));
}

}  // namespace
}  // namespace velt
