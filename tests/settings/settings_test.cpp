#include "settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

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
  std::string bytes(SettingsFileSize, '\0');
  for (const auto& [offset, value] : fields) bytes.replace(offset, value.size(), value);
  return bytes;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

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

TEST(SettingsImage, DefaultsByteForByte) {
  TCnfData cnf;
  DefaultSettings(cnf, "/opt/velt/VeltViewW");
  EXPECT_EQ(cnf.SettingsPath, "/opt/velt/VeltViewW.ini");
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
  cnf.SettingsPath = "kept";
  ParseSettingsImage(std::span<const std::uint8_t, SettingsFileSize>(
                         reinterpret_cast<const std::uint8_t*>(bytes.data()), SettingsFileSize),
                     cnf);
  EXPECT_EQ(cnf.FormatId, 0);
  EXPECT_EQ(cnf.Language, 1);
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
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data()), image.size()), bytes);
}

TEST_F(SettingsTest, LongTextsAreCutOnACharacterBoundary) {
  std::string key;
  for (int i = 0; i < 200; ++i) key += "あ";  // 400 bytes of cp932
  cnf.NoiseKey1 = key;
  cnf.DataDir = std::string(300, 'd');
  const std::string bytes = SettingsBytes();
  EXPECT_EQ(static_cast<unsigned char>(bytes[25]), 254u);  // 127 whole characters
  EXPECT_EQ(bytes.substr(278, 2), "\x82\xa0");
  EXPECT_EQ(bytes[281], '\x02');                           // the next field is untouched
  EXPECT_EQ(static_cast<unsigned char>(bytes[793]), 255u);
  EXPECT_EQ(bytes.substr(1049), std::string(3, '\0'));
}

TEST_F(SettingsTest, SaveAndLoad) {
  cnf.Language = 1;
  cnf.DispMax = 1000;
  cnf.NoiseKey2 = "雑音";
  cnf.DataDir = "/data/観測";
  SaveSettings(cnf);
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
  EXPECT_EQ(loaded.SettingsPath, dir / "VeltViewW.ini");
}

TEST_F(SettingsTest, InvalidFilesGiveTheMessageAndTheDefaults) {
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
  std::filesystem::create_directory(cnf.SettingsPath);
  LoadSettings(cnf, program, dialogs);
  ASSERT_EQ(dialogs.Log().size(), 1u);
  EXPECT_EQ(cnf.DispMax, 1050);
}

TEST_F(SettingsTest, MeaninglessLanguageFallsBackToTheProgramsDefault) {
  PutFile(dir / "VeltViewE.ini", Image({{4, Bytes({7})}, {16, Bytes({20})}}));
  const std::string english = dir / "VeltViewE";
  DefaultSettings(cnf, english);
  LoadSettings(cnf, english, dialogs);
  EXPECT_EQ(cnf.Language, DebugBuild ? 0 : 1);
  EXPECT_EQ(cnf.LineStep, 20);  // the rest of the file is taken
  EXPECT_TRUE(dialogs.Log().empty());
}

TEST_F(SettingsTest, SaveFailureNamesTheFile) {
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
  EXPECT_EQ(testing::WithFullDisk([&] { SaveSettings(cnf); }),
            "FileError " + cnf.SettingsPath + ": File too large");
  EXPECT_EQ(FileBytes(cnf.SettingsPath), saved);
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
  struct Case {
    const char* program;
    int language;
    const char* settingsPath;
    const char* dataDir;
  };
  const Case cases[] = {
      {"/opt/velt/VeltView", 0, "/opt/velt/VeltView.ini", "/opt/velt"},
      {"/opt/velt/VeltViewE", 1, "/opt/velt/VeltViewE.ini", "/opt/velt"},
      {"/opt/velt/veltviewe.exe", 1, "/opt/velt/veltviewe.ini", "/opt/velt"},
      {"/opt/velt/VeltViewJ", 0, "/opt/velt/VeltViewJ.ini", "/opt/velt"},
      {"/opt/velt.d/VeltViewX", 0, "/opt/velt.d/VeltViewX.ini", "/opt/velt.d"},
      {"/VeltViewE", 1, "/VeltViewE.ini", "/"},
  };
  for (const Case& c : cases) {
    TCnfData cnf;
    DefaultSettings(cnf, c.program);
    EXPECT_EQ(cnf.Language, DebugBuild ? 0 : c.language) << c.program;
    EXPECT_EQ(cnf.SettingsPath, c.settingsPath);
    EXPECT_EQ(cnf.DataDir, c.dataDir);
    EXPECT_EQ(cnf.NoiseKey1, "NS");
    EXPECT_TRUE(cnf.LoadMarks);
  }
}

TEST(SettingsReport, EightLines) {
  TCnfData cnf;
  DefaultSettings(cnf, "/opt/velt/VeltViewE");
  cnf.Language = 1;
  cnf.UseOther = true;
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
  EXPECT_EQ(LanguageName(2), "null");
  EXPECT_EQ(LanguageName(255), "null");
}

}  // namespace
}  // namespace velt
