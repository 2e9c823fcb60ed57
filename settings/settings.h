#pragma once
// The settings record and its file.
//
// The settings file is named after the program, with the extension ".ini",
// and lies next to the program when it can (see SettingsPathOf), otherwise in
// the user's configuration directory. It is not text: it is a 1052-byte
// little-endian image of the record.
//
//  offset size field           type                 default
//       0    4 FormatId        int32                0 (other values: file rejected)
//       4    1 Language        uint8                from the program name
//       5    3 reserved                             zero
//       8    4 DispMax         int32                1050
//      12    4 DispMin         int32                900
//      16    4 LineStep        int32                10
//      20    1 UseOther        bool (0/1)           0
//      21    1 SpecialMode     uint8                0 (1 "tac", 2 "5min", 3 "3lines")
//      22    1 LoadMarks       bool                 1
//      23    1 AutoRecompress  bool                 0
//      24    1 MissingTime     bool                 0
//      25  256 NoiseKey1       length byte + cp932  "NS"
//     281  256 NoiseKey2       length byte + cp932  "ES"
//     537  256 NoiseKey3       length byte + cp932  "IF"
//     793  256 DataDir         length byte + cp932  program directory (home
//                                                   directory when the file
//                                                   is not beside the program)
//    1049    3 reserved                             zero
//
// Texts are cut to 255 bytes of cp932 on a character boundary; the bytes
// after a text are written as zero.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/dialogs.h"

namespace velt {

inline constexpr std::size_t SettingsFileSize = 1052;
using SettingsImage = std::array<std::uint8_t, SettingsFileSize>;

struct TCnfData {
  std::int32_t FormatId = 0;
  std::uint8_t Language = 0;  // 0 Japanese, 1 English
  std::int32_t DispMax = 1050;
  std::int32_t DispMin = 900;
  std::int32_t LineStep = 10;  // 10 or 20
  bool UseOther = false;
  std::uint8_t SpecialMode = 0;
  bool LoadMarks = true;
  bool AutoRecompress = false;
  bool MissingTime = false;
  std::string NoiseKey1 = "NS";  // UTF-8 in memory
  std::string NoiseKey2 = "ES";
  std::string NoiseKey3 = "IF";
  std::string DataDir;

  // Full path of the settings file; not part of the file.
  std::string SettingsPath;
};

// Full path of the running program.
std::string ProgramPath();

// Where the settings file of the program at programPath lies. Beside the
// program, as its path with the extension ".ini", when
//   - a file of that name already lies there (a portable copy keeps its
//     settings with it), or
//   - the running user may create files in the program's directory,
// unless that directory lies under /usr: an installed program never writes
// beside itself, whoever runs it. Otherwise in the user's configuration
// directory under the same name: UserSettingsDir() + "/" + "<name>.ini".
// Without any home directory to go by, beside the program.
std::string SettingsPathOf(const std::string& programPath);

// The directory of the settings files that cannot lie beside their program:
// $XDG_CONFIG_HOME/veltview when that variable holds an absolute path, else
// $HOME/.config/veltview (the home directory from the user database when HOME
// is not set); empty when no home directory is known. SaveSettings creates it
// (mode 0700) when it is missing.
std::string UserSettingsDir();

// The default language of a program file: the last letter of its name
// without extension, upper case, "E" gives 1 (English), anything else 0.
// A debug build always gives 0.
std::uint8_t DefaultLanguageOf(const std::string& programPath);

// Every field to its default for the program at programPath, SettingsPath
// (SettingsPathOf) included. DataDir is the program's directory when the
// settings lie beside the program, else the user's home directory (an
// installed program's directory holds no images and is no place for data).
void DefaultSettings(TCnfData& cnf, const std::string& programPath);

// Replaces the record by the settings file at cnf.SettingsPath when that file
// is valid. A file of another size, another FormatId, or one that cannot be
// read gets the (Japanese only) message and the defaults; a missing file
// keeps the defaults silently. A loaded Language other than 0 or 1 is taken
// as the program's default language.
void LoadSettings(TCnfData& cnf, const std::string& programPath, Dialogs& dialogs);

// Writes the 1052-byte image to cnf.SettingsPath, first creating the user's
// settings directory when the path lies in it. Throws FileError.
void SaveSettings(const TCnfData& cnf);

// The byte image of the record, and the record of a byte image (SettingsPath
// is left alone). ParseSettingsImage takes the values as they stand.
SettingsImage MakeSettingsImage(const TCnfData& cnf);
void ParseSettingsImage(std::span<const std::uint8_t, SettingsFileSize> bytes, TCnfData& cnf);

// The text of the settings report: eight lines, each ended by "\r".
std::string SettingsReport(const TCnfData& cnf);

// "Japanese" for 0, "English" for 1, "null" for any other value.
std::string LanguageName(int language);

}  // namespace velt
