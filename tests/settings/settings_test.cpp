/*
 * Tests the settings store. Settings are held as a fixed image of SettingsFileSize bytes:
 * little-endian 32-bit integers, single flag bytes and length-prefixed text fields at fixed
 * offsets, converted to and from TCnfData by ParseSettingsImage and MakeSettingsImage.
 * DefaultSettings derives the language, the settings path and the data directory from the
 * program's path. LoadSettings falls back to those defaults and reports a message through the
 * dialogs on any invalid or unreadable file, but stays silent when the file is missing. The tests
 * run in a temporary directory; helpers switch to an ordinary user, simulate a full disk and
 * record every message the dialogs would show.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/build_config.h"
#include "core/errors.h"
#include "core/full_disk.h"
#include "core/temp_dir.h"

namespace velt {
namespace {

using testing::FileBytes;
using testing::PutFile;

// A settings file written field by field: 1052 zero bytes with the given
// bytes put at their offsets.
std::string Image(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
  // The fields must fit inside the image, since replace overwrites in place.
  std::string bytes(SettingsFileSize, '\0');
  for (const auto& [offset, value] : fields) bytes.replace(offset, value.size(), value);
  return bytes;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  // Each value is stored as one byte, so 0xFB stays the byte 0xFB.
  for (int v : values) s += static_cast<char>(v);
  return s;
}

// Integers are little-endian: 0x1A, 0x04 is 0x041A = 1050, and 0x84, 0x03 is 900. Each text field
// is a length byte and up to 255 bytes, which puts them 256 apart at 25, 281, 537 and 793. The
// image ends with three zero bytes from 1049.
const std::string kDefaultImage = Image({
    {0, Bytes({0, 0, 0, 0})},          // FormatId
    {4, Bytes({0})},                   // Language: Japanese
    {8, Bytes({0x1A, 0x04, 0, 0})},    // DispMax 1050
    {12, Bytes({0x84, 0x03, 0, 0})},   // DispMin 900
    {16, Bytes({0x0A, 0, 0, 0})},      // LineStep 10
    {20, Bytes({0, 0, 1, 0, 0})},      // UseOther, SpecialMode, LoadMarks, AutoRecompress, MissingTime
    {25, "\x02NS"},                    // NoiseKey1
    {281, "\x02" "ES"},                // NoiseKey2
    {537, "\x02IF"},                   // NoiseKey3
    {793, "\x09/opt/velt"},            // DataDir
});

class SettingsTest : public ::testing::Test {
protected:
  // Every test starts from the defaults of a program named VeltViewW in the temporary directory.
  SettingsTest() { DefaultSettings(cnf, program); }

  std::string SettingsBytes() const {
    const SettingsImage image = MakeSettingsImage(cnf);
    return std::string(reinterpret_cast<const char*>(image.data()), image.size());
  }

  testing::TempDir dir;
  std::string program = dir / "VeltViewW";
  TCnfData cnf;
  ScriptedDialogs dialogs;
};

TEST_F(SettingsTest, DefaultsByteForByte) {
  EXPECT_EQ(cnf.SettingsPath, dir / "VeltViewW.ini");
  EXPECT_EQ(cnf.DataDir, dir.Path().string());
  // The default DataDir is the temporary directory, so a fixed one is set to compare with
  // kDefaultImage.
  cnf.DataDir = "/opt/velt";
  const SettingsImage image = MakeSettingsImage(cnf);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()), image.size()), kDefaultImage);
}

TEST(SettingsImage, EveryFieldAtItsOffset) {
  const std::string bytes = Image({
      {0, Bytes({0, 0, 0, 0})},
      {4, Bytes({1})},
      {8, Bytes({0xFB, 0xFF, 0xFF, 0xFF})},  // -5
      {12, Bytes({0x04, 0x03, 0x02, 0x01})},
      {16, Bytes({0x14, 0, 0, 0})},
      {20, Bytes({1, 3, 0, 1, 1})},
      {25, "\x04\x8e\x47\x89\xb9"},  // 雑音
      {281, Bytes({0})},
      {537, "\x01*"},
      {793, "\x0a/home/\x8a\xcf\x91\xaa"},  // /home/観測
  });
  TCnfData cnf;
  // SettingsPath is not part of the image, so parsing leaves it as it was.
  cnf.SettingsPath = "kept";
  ParseSettingsImage(std::span<const std::uint8_t, SettingsFileSize>(
                         reinterpret_cast<const std::uint8_t*>(bytes.data()), SettingsFileSize),
                     cnf);
  EXPECT_EQ(cnf.FormatId, 0);
  EXPECT_EQ(cnf.Language, 1);
  // 0xFFFFFFFB read as a signed two's-complement word is -5.
  EXPECT_EQ(cnf.DispMax, -5);
  EXPECT_EQ(cnf.DispMin, 0x01020304);
  EXPECT_EQ(cnf.LineStep, 20);
  EXPECT_TRUE(cnf.UseOther);
  EXPECT_EQ(cnf.SpecialMode, 3);
  EXPECT_FALSE(cnf.LoadMarks);
  EXPECT_TRUE(cnf.AutoRecompress);
  EXPECT_TRUE(cnf.MissingTime);
  EXPECT_EQ(cnf.NoiseKey1, "雑音");
  EXPECT_EQ(cnf.NoiseKey2, "");
  EXPECT_EQ(cnf.NoiseKey3, "*");
  EXPECT_EQ(cnf.DataDir, "/home/観測");
  EXPECT_EQ(cnf.SettingsPath, "kept");
  const SettingsImage image = MakeSettingsImage(cnf);
  // Text is converted to UTF-8 when parsed and back when the image is made, so the round trip
  // gives back the same bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()), image.size()), bytes);
}

TEST_F(SettingsTest, LongTextsAreCutOnACharacterBoundary) {
  std::string key;
  for (int i = 0; i < 200; ++i) key += "あ";  // 400 bytes of cp932
  cnf.NoiseKey1 = key;
  cnf.DataDir = std::string(300, 'd');
  const std::string bytes = SettingsBytes();
  // 200 two-byte characters are 400 bytes; a field holds at most 255, and cutting between
  // characters leaves 254 bytes, ending at offset 25 + 254 = 279.
  EXPECT_EQ(static_cast<unsigned char>(bytes[25]), 254u);  // 127 whole characters
  EXPECT_EQ(bytes.substr(278, 2), "\x82\xa0");
  EXPECT_EQ(bytes[281], '\x02');                           // the next field is untouched
  // 300 ASCII bytes are cut to 255, which fill 794..1048, so the last three bytes stay zero.
  EXPECT_EQ(static_cast<unsigned char>(bytes[793]), 255u);
  EXPECT_EQ(bytes.substr(1049), std::string(3, '\0'));
}

TEST_F(SettingsTest, SaveAndLoad) {
  cnf.Language = 1;
  cnf.DispMax = 1000;
  cnf.NoiseKey2 = "雑音";
  cnf.DataDir = "/data/観測";
  SaveSettings(cnf);
  // The saved file is exactly the size of the image.
  EXPECT_EQ(FileBytes(dir / "VeltViewW.ini").size(), SettingsFileSize);

  // English stays although the program's name selects Japanese.
  TCnfData loaded;
  DefaultSettings(loaded, program);
  ASSERT_EQ(loaded.Language, 0);
  LoadSettings(loaded, program, dialogs);
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_EQ(loaded.Language, 1);
  EXPECT_EQ(loaded.DispMax, 1000);
  EXPECT_EQ(loaded.NoiseKey2, "雑音");
  EXPECT_EQ(loaded.DataDir, "/data/観測");
  // SettingsPath comes from the program, not from the file.
  EXPECT_EQ(loaded.SettingsPath, dir / "VeltViewW.ini");
}

TEST_F(SettingsTest, ADirectoryNamedInCp932KeepsItsBytes) {
  // The file system gives such a name as cp932 bytes, which are not UTF-8:
  // the file holds them as they are, and they read back as the UTF-8 text.
  cnf.DataDir = "/data/\x8a\xcf\x91\xaa";
  SaveSettings(cnf);
  const std::string bytes = FileBytes(dir / "VeltViewW.ini");
  EXPECT_EQ(bytes.substr(793, 11), "\x0a/data/\x8a\xcf\x91\xaa");
  TCnfData loaded;
  DefaultSettings(loaded, program);
  LoadSettings(loaded, program, dialogs);
  EXPECT_EQ(loaded.DataDir, "/data/観測");
}

TEST_F(SettingsTest, InvalidFilesGiveTheMessageAndTheDefaults) {
  // Language 1 and DispMax 1 on zeros; the cases below each break one rule of this image: its
  // size, or a first word other than 0.
  const std::string valid = Image({{4, Bytes({1})}, {8, Bytes({1, 0, 0, 0})}});
  struct Case {
    const char* why;
    std::string bytes;
  };
  const Case cases[] = {
      {"1051 bytes", valid.substr(0, 1051)},
      {"1053 bytes", valid + '\0'},
      {"empty", ""},
      {"first word 1", Image({{0, Bytes({1, 0, 0, 0})}, {4, Bytes({1})}})},
      {"first word -1", Image({{0, Bytes({0xFF, 0xFF, 0xFF, 0xFF})}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    dialogs.Clear();
    PutFile(cnf.SettingsPath, c.bytes);
    // A rejected file resets every field to the defaults, including changes made in memory.
    cnf.DispMax = 7;  // changed in memory: the defaults come back
    LoadSettings(cnf, program, dialogs);
    ASSERT_EQ(dialogs.Log().size(), 1u);
    EXPECT_EQ(dialogs.Log()[0].kind, "message");
    EXPECT_EQ(dialogs.Log()[0].text, "設定ファイルの中身が違います。\rデフォルト値を設定しました。");
    EXPECT_EQ(cnf.DispMax, 1050);
    EXPECT_EQ(cnf.Language, 0);
  }
  // 1052 bytes with the first word 0 are taken.
  dialogs.Clear();
  PutFile(cnf.SettingsPath, valid);
  LoadSettings(cnf, program, dialogs);
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_EQ(cnf.DispMax, 1);
  EXPECT_EQ(cnf.Language, 1);
}

TEST_F(SettingsTest, HugeFileIsRejectedWithoutReadingIt) {
  // A sparse file of 8 GiB in place of the settings: refused by its size,
  // without 8 GiB of memory for its bytes.
  PutFile(cnf.SettingsPath, "");
  // resize_file extends the empty file sparsely to 8 GiB.
  std::filesystem::resize_file(cnf.SettingsPath, std::uintmax_t{8} << 30);
  LoadSettings(cnf, program, dialogs);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(dialogs.Log()[0].text, "設定ファイルの中身が違います。\rデフォルト値を設定しました。");
  EXPECT_EQ(cnf.DispMax, 1050);
}

TEST_F(SettingsTest, MissingFileKeepsTheDefaultsSilently) {
  LoadSettings(cnf, program, dialogs);
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_EQ(cnf.DispMin, 900);
}

TEST_F(SettingsTest, UnreadableFileGivesTheMessage) {
  // A directory in place of the file cannot be read as one, which gives the message and the
  // defaults.
  std::filesystem::create_directory(cnf.SettingsPath);
  LoadSettings(cnf, program, dialogs);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(cnf.DispMax, 1050);
}

TEST_F(SettingsTest, MeaninglessLanguageFallsBackToTheProgramsDefault) {
  // Language 7 is neither 0 nor 1, so the program's own default is used: 1 for a name ending in E,
  // and 0 in debug builds.
  PutFile(dir / "VeltViewE.ini", Image({{4, Bytes({7})}, {16, Bytes({20})}}));
  const std::string english = dir / "VeltViewE";
  DefaultSettings(cnf, english);
  LoadSettings(cnf, english, dialogs);
  EXPECT_EQ(cnf.Language, DebugBuild ? 0 : 1);
  EXPECT_EQ(cnf.LineStep, 20);  // the rest of the file is taken
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(SettingsTest, SaveFailureNamesTheFile) {
  // The parent directory does not exist, so the save fails, and the error names the settings path.
  cnf.SettingsPath = dir / "missing/VeltViewW.ini";
  try {
    SaveSettings(cnf);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.Path(), cnf.SettingsPath);
  }
}

TEST_F(SettingsTest, AFullDiskKeepsTheOldSettingsFileWhole) {
  SaveSettings(cnf);
  const std::string saved = FileBytes(cnf.SettingsPath);
  ASSERT_EQ(saved.size(), SettingsFileSize);
  cnf.Language = 1;
  cnf.DispMax = 1000;
  // WithFullDisk returns the text of the error the save threw.
  EXPECT_EQ(testing::WithFullDisk([&] { SaveSettings(cnf); }),
            "FileError " + cnf.SettingsPath + ": File too large");
  EXPECT_EQ(FileBytes(cnf.SettingsPath), saved);
  // The directory holds only the settings file, so the failed save left no other file behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  // The next start takes the old file, without a message.
  TCnfData loaded;
  DefaultSettings(loaded, program);
  LoadSettings(loaded, program, dialogs);
  EXPECT_TRUE(dialogs.Log().empty());
  EXPECT_EQ(loaded.Language, 0);
  EXPECT_EQ(loaded.DispMax, 1050);
}

TEST(DefaultSettings, LanguageAndPathsFromTheProgram) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.Path() / "velt.d");
  struct Case {
    const char* program;  // in the temporary directory
    int language;
    const char* settingsFile;
    const char* dataDir;
  };
  // A name ending in E gives English, with or without .exe, and the ending is replaced by .ini;
  // the data directory is the program's directory.
  const Case cases[] = {
      {"VeltView", 0, "VeltView.ini", ""},
      {"VeltViewE", 1, "VeltViewE.ini", ""},
      {"veltviewe.exe", 1, "veltviewe.ini", ""},
      {"VeltViewJ", 0, "VeltViewJ.ini", ""},
      {"velt.d/VeltViewX", 0, "velt.d/VeltViewX.ini", "velt.d"},
  };
  for (const Case& c : cases) {
    TCnfData cnf;
    DefaultSettings(cnf, dir / c.program);
    EXPECT_EQ(cnf.Language, DebugBuild ? 0 : c.language) << c.program;
    EXPECT_EQ(cnf.SettingsPath, dir / c.settingsFile);
    EXPECT_EQ(cnf.DataDir, *c.dataDir ? dir / c.dataDir : dir.Path().string());
    EXPECT_EQ(cnf.NoiseKey1, "NS");
    EXPECT_TRUE(cnf.LoadMarks);
  }
  // A program in the root directory: the directory is "/", not "".
  TCnfData cnf;
  DefaultSettings(cnf, "/VeltViewE");
  EXPECT_EQ(cnf.Language, DebugBuild ? 0 : 1);
  // DataDir is checked only when the settings went beside the program, because an ordinary user
  // may not write to the root directory.
  if (cnf.SettingsPath == "/VeltViewE.ini") {
    EXPECT_EQ(cnf.DataDir, "/");
  }
}

// Sets (or, given nullptr, removes) an environment variable for the life of
// the object.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is kept so that the destructor can restore it, or unset the variable if it had
    // none.
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(old_ ? old_->c_str() : nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  // The 1 passed to setenv replaces any existing value.
  void Set(const char* value) { value ? ::setenv(name_.c_str(), value, 1) : ::unsetenv(name_.c_str()); }

private:
  std::string name_;
  std::optional<std::string> old_;
};

// Where the settings of a program lie: beside it, or in the user's
// configuration directory. Root may write anywhere, so each rule is worked
// out by an ordinary user.
class SettingsPlace : public ::testing::Test {
protected:
  SettingsPlace() {
    std::filesystem::create_directory(bin);
    std::filesystem::create_directory(home);
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(home.c_str(), 0777);  // the ordinary user makes its .config here
  }

  // The settings path and the data directory of the defaults, as
  // "<SettingsPath>|<DataDir>", worked out by an ordinary user.
  std::string Place() const {
    return testing::AsOrdinaryUser([&] {
      TCnfData cnf;
      DefaultSettings(cnf, program);
      return cnf.SettingsPath + "|" + cnf.DataDir;
    });
  }

  testing::TempDir dir;
  std::string bin = dir / "bin";
  std::string home = dir / "home";
  std::string program = dir / "bin/VeltViewE";
  ScopedEnv homeVariable{"HOME", home.c_str()};
  // XDG_CONFIG_HOME starts out unset; tests set it through configVariable.
  ScopedEnv configVariable{"XDG_CONFIG_HOME", nullptr};
};

TEST_F(SettingsPlace, BesideTheProgramOrInTheUsersConfigurationDirectory) {
  const std::string beside = bin + "/VeltViewE.ini|" + bin;
  const std::string inHome = home + "/.config/veltview/VeltViewE.ini|" + home;
  const std::string config = dir / "config/";  // the trailing "/" is dropped
  struct Case {
    const char* why;
    bool writable;
    bool fileBeside;
    const char* configHome;
    std::string place;
  };
  // A writable program directory, or an existing file beside a read-only one, keeps the settings
  // beside the program. Otherwise they go to veltview under an absolute XDG_CONFIG_HOME, or under
  // HOME/.config, and the data directory becomes HOME.
  const Case cases[] = {
      {"writable program directory", true, false, nullptr, beside},
      {"writable program directory, XDG_CONFIG_HOME set", true, false, config.c_str(), beside},
      {"a settings file beside a read-only program directory", false, true, config.c_str(), beside},
      {"read-only, XDG_CONFIG_HOME unset", false, false, nullptr, inHome},
      {"read-only, XDG_CONFIG_HOME set", false, false, config.c_str(),
       dir / "config/veltview/VeltViewE.ini|" + home},
      {"read-only, XDG_CONFIG_HOME empty", false, false, "", inHome},
      {"read-only, XDG_CONFIG_HOME relative (ignored)", false, false, "config", inHome},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ::chmod(bin.c_str(), 0755);
    std::filesystem::remove(bin + "/VeltViewE.ini");
    if (c.fileBeside) PutFile(bin + "/VeltViewE.ini", std::string(SettingsFileSize, '\0'));
    ::chmod(bin.c_str(), c.writable ? 0777 : 0555);
    configVariable.Set(c.configHome);
    EXPECT_EQ(Place(), c.place);
  }
}

TEST_F(SettingsPlace, ASaveCreatesTheConfigurationDirectoryAndTheNextStartReadsIt) {
  ::chmod(bin.c_str(), 0555);
  // None of these directories exist; the save must create each level.
  configVariable.Set((home + "/no/such").c_str());
  const std::string outcome = testing::AsOrdinaryUser([&] {
    TCnfData cnf;
    DefaultSettings(cnf, program);
    cnf.Language = 0;
    cnf.DispMax = 1000;
    SaveSettings(cnf);
    TCnfData loaded;
    DefaultSettings(loaded, program);
    ScriptedDialogs dialogs;
    LoadSettings(loaded, program, dialogs);
    return loaded.SettingsPath + " " + std::to_string(loaded.DispMax) + " " + std::to_string(loaded.Language) + " " +
           std::to_string(dialogs.Log().size());
  });
  const std::string path = home + "/no/such/veltview/VeltViewE.ini";
  // Japanese, saved, is read back although the program's name selects English.
  EXPECT_EQ(outcome, path + " 1000 0 0");
  // The same 1052 bytes a save beside the program writes.
  TCnfData expected;
  expected.DispMax = 1000;
  expected.DataDir = home;
  // A TCnfData given only these two fields yields the same image, so its other fields default to
  // the values DefaultSettings gives.
  const SettingsImage image = MakeSettingsImage(expected);
  EXPECT_EQ(FileBytes(path), std::string(reinterpret_cast<const char*>(image.data()), image.size()));
  for (const char* made : {"/no", "/no/such", "/no/such/veltview"}) {
    struct stat st {};
    ASSERT_EQ(::stat((home + made).c_str(), &st), 0) << made;
    // Every directory the save creates is private to the user, with mode 0700.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
  }
  EXPECT_FALSE(std::filesystem::exists(bin + "/VeltViewE.ini"));
}

TEST_F(SettingsPlace, AProgramUnderUsrNeverWritesBesideItself) {
  // Not even for root, who may write there.
  configVariable.Set((dir / "config").c_str());
  // Programs under /usr or /usr/local, even when reached through "..", take the configuration
  // directory.
  for (const char* program : {"/usr/bin/veltview-none", "/usr/local/bin/veltview-none", "/usr/bin/../bin/veltview-none"}) {
    TCnfData cnf;
    DefaultSettings(cnf, program);
    EXPECT_EQ(cnf.SettingsPath, dir / "config/veltview/veltview-none.ini") << program;
    EXPECT_EQ(cnf.DataDir, home) << program;
  }
}

TEST_F(SettingsPlace, AConfigurationDirectoryThatCannotBeMadeFailsTheSave) {
  PutFile(dir / "file", "");
  // The path runs through a regular file, so the directory cannot be created.
  configVariable.Set((dir / "file/sub").c_str());
  TCnfData cnf;
  DefaultSettings(cnf, program);
  cnf.SettingsPath = UserSettingsDir() + "/VeltViewE.ini";
  try {
    SaveSettings(cnf);
    FAIL() << "no error";
  } catch (const FileError& e) {
    // The error's text is the path that could not be made, a colon and the system's reason.
    EXPECT_EQ(std::string(e.what()), dir / "file/sub: Not a directory");
  }
}

TEST(SettingsReport, EightLines) {
  TCnfData cnf;
  DefaultSettings(cnf, "/opt/velt/VeltViewE");
  cnf.SettingsPath = "/opt/velt/VeltViewE.ini";
  cnf.DataDir = "/opt/velt";
  cnf.Language = 1;
  cnf.UseOther = true;
  // Eight lines, each ending in \r; a flag shows as True and the language by its name.
  EXPECT_EQ(SettingsReport(cnf),
            "設定内容\r"
            "設定ファイル名      /opt/velt/VeltViewE.ini\r"
            "データ表示部の      最大:1050  最小:900\r"
            "拡大表示のライン間  10\r"
            "データファイルのディレクトリ名\r"
            "                    /opt/velt\r"
            "入力データの項目数  True\r"
            "言語　　　　　　　  English\r");
}

TEST(LanguageName, Names) {
  EXPECT_EQ(LanguageName(0), "Japanese");
  EXPECT_EQ(LanguageName(1), "English");
  // Any value other than 0 or 1 gives "null".
  EXPECT_EQ(LanguageName(2), "null");
  EXPECT_EQ(LanguageName(255), "null");
}

}  // namespace
}  // namespace velt
