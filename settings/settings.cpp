/*
 * Reads and writes the program's settings as one fixed-size binary record: 32-bit little-endian
 * integers, single bytes for flags and mode, and four length-prefixed cp932 text fields. It also
 * decides where that file lives: beside the program when the file can be used there, otherwise in
 * the user's configuration directory. Defaults, including the language and the data directory, are
 * derived from the program path. LoadSettings falls back to those defaults with a message when the
 * file exists but is unreadable, has the wrong size or carries the wrong format id. SaveSettings
 * creates the user directory when needed before writing.
 */
#include "settings/settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "core/build_config.h"
#include "core/cp932.h"
#include "core/errors.h"
#include "core/file_names.h"
#include "core/messages.h"
#include "core/text_file.h"

namespace velt {
namespace {

// Offsets of the fields in the settings file.
constexpr std::size_t kFormatId = 0;
// Byte 4 holds the language; bytes 5 to 7 are left zero.
constexpr std::size_t kLanguage = 4;
constexpr std::size_t kDispMax = 8;
constexpr std::size_t kDispMin = 12;
constexpr std::size_t kLineStep = 16;
constexpr std::size_t kUseOther = 20;
constexpr std::size_t kSpecialMode = 21;
constexpr std::size_t kLoadMarks = 22;
constexpr std::size_t kAutoRecompress = 23;
constexpr std::size_t kMissingTime = 24;
// Each text field takes 256 bytes: 25 + 256 = 281, 281 + 256 = 537, 537 + 256 = 793, so the
// DataDir field ends at byte 1049.
constexpr std::size_t kNoiseKey1 = 25;
constexpr std::size_t kNoiseKey2 = 281;
constexpr std::size_t kNoiseKey3 = 537;
constexpr std::size_t kDataDir = 793;
constexpr std::size_t kTextField = 256;  // length byte and up to 255 bytes

// The build's default language: Japanese.
constexpr std::uint8_t kBuildLanguage = 0;

void PutInt32(SettingsImage& image, std::size_t at, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  // The least significant byte comes first: 1050 (0x41A) is stored as 1A 04 00 00. Negative values
  // pass through uint32 as two's complement.
  for (std::size_t i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::int32_t GetInt32(std::span<const std::uint8_t, SettingsFileSize> bytes, std::size_t at) {
  std::uint32_t v = 0;
  // Reassembles the bytes in the same little-endian order that PutInt32 writes.
  for (std::size_t i = 0; i < 4; ++i) v |= std::uint32_t{bytes[at + i]} << (8 * i);
  return static_cast<std::int32_t>(v);
}

// A text that is not UTF-8 is a path whose bytes the file system gave as they
// are (a directory named in cp932 on a Windows machine): it is kept as those
// bytes, which are the file's own encoding already.
void PutText(SettingsImage& image, std::size_t at, const std::string& text) {
  // Both branches give at most 255 bytes, so the size always fits the length byte.
  const std::string bytes =
      IsUtf8(text) ? Utf8ToCp932(text, kTextField - 1) : text.substr(0, std::min(text.size(), kTextField - 1));
  image[at] = static_cast<std::uint8_t>(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) image[at + 1 + i] = static_cast<std::uint8_t>(bytes[i]);
}

std::string GetText(std::span<const std::uint8_t, SettingsFileSize> bytes, std::size_t at) {
  // The length byte is at most 255, so the read stays inside the field's 256 bytes. Bytes that
  // PutText stored raw are read back as cp932.
  const std::size_t length = bytes[at];
  return Cp932ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data() + at + 1), length));
}

// The directory part of a path, without a trailing separator: "." for a bare
// name, "/" for a name in the root.
std::string DirectoryOf(const std::string& path) {
  // Examples: "veltview" gives ".", "/veltview" gives "/", and "/opt/v/veltview" gives "/opt/v".
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BesideProgram(const std::string& programPath) { return std::string(NameBase(programPath)) + ".ini"; }

// /usr is the system's read-only hierarchy of installed programs (/bin and
// /sbin lead there on a merged system, hence the symbolic links resolved).
bool UnderUsr(const std::string& directory) {
  std::error_code error;
  // weakly_canonical resolves links in the existing part of the path; any error makes the
  // directory count as outside /usr.
  const std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::absolute(directory), error);
  if (error) return false;
  const std::string text = real.string();
  return text == "/usr" || text.starts_with("/usr/");
}

bool MayCreateFilesIn(const std::string& directory) {
  // AT_EACCESS checks with the effective user and group IDs; creating a file needs both write and
  // search permission on the directory.
  return ::faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset.
  if (home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // Falls back to the password-database entry of the effective user; if the entry does not fit the
  // 16384-byte buffer, getpwuid_r fails and the result is empty.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir)
    return found->pw_dir;
  return {};
}

std::string WithoutTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

// Creates the missing directories of path, each with mode 0700.
void MakeDirectories(const std::string& path) {
  // Searching from index 1 skips the leading slash. For "/home/u/.config/veltview" the parts are
  // "/home", "/home/u", "/home/u/.config", and finally the whole path once find returns npos.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string part = path.substr(0, end);
    // An existing directory (EEXIST) is accepted and keeps its mode; any other failure throws for
    // the part that failed.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) throw FileError::FromErrno(part);
    if (end == std::string::npos) return;
  }
}

}  // namespace

std::string ProgramPath() {
  std::vector<char> buffer(4096);
  for (;;) {
    // readlink does not null-terminate and returns the byte count. A result that fills the whole
    // buffer may be truncated, so the buffer is doubled and the call repeated.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // If the link cannot be read, a bare name is returned, and DirectoryOf then yields ".".
    if (n < 0) return "veltview";
    if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}

std::string UserSettingsDir() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  // A relative XDG_CONFIG_HOME is ignored, as is an unset one; HOME/.config is used instead.
  if (config && config[0] == '/') {
    base = WithoutTrailingSlashes(config);
  } else {
    const std::string home = HomeDirectory();
    // Without a home directory there is no user directory, and callers fall back to the file
    // beside the program.
    if (home.empty()) return {};
    base = WithoutTrailingSlashes(home) + "/.config";
  }
  return base + "/veltview";
}

std::string SettingsPathOf(const std::string& programPath) {
  const std::string beside = BesideProgram(programPath);
  const std::string directory = DirectoryOf(programPath);
  if (!UnderUsr(directory)) {
    struct stat st {};
    // The file beside the program is used when it exists (lstat also sees a dangling link) or
    // could be created there. Under /usr it is used only when no user directory is known.
    if (::lstat(beside.c_str(), &st) == 0 || MayCreateFilesIn(directory)) return beside;
  }
  const std::string user = UserSettingsDir();
  if (user.empty()) return beside;
  // Only the file name moves into the user directory; if rfind returns npos, npos + 1 wraps to 0
  // and the whole name is kept.
  return user + "/" + beside.substr(beside.rfind('/') + 1);
}

std::uint8_t DefaultLanguageOf(const std::string& programPath) {
  if (DebugBuild) return kBuildLanguage;
  // The last letter of the program's name without its directory and extension.
  const std::string_view base = NameBase(programPath);
  const std::string_view name = base.substr(base.rfind('/') + 1);
  if (name.empty()) return kBuildLanguage;
  const char last = static_cast<char>(std::toupper(static_cast<unsigned char>(name.back())));
  // The test ignores case: a name ending in e or E selects 1 (English), and j, J, w or W select 0;
  // any other letter gives the build's default.
  if (last == 'E') return 1;
  if (last == 'J' || last == 'W') return 0;
  return kBuildLanguage;
}

void DefaultSettings(TCnfData& cnf, const std::string& programPath) {
  // Every field is reset to TCnfData's defaults first, so nothing from an earlier load survives.
  cnf = TCnfData{};
  cnf.Language = DefaultLanguageOf(programPath);
  cnf.SettingsPath = SettingsPathOf(programPath);
  cnf.DataDir = DirectoryOf(programPath);
  // When the settings file is not beside the program, the default data directory becomes home, if
  // one is known.
  if (cnf.SettingsPath != BesideProgram(programPath)) {
    const std::string home = WithoutTrailingSlashes(HomeDirectory());
    if (!home.empty()) cnf.DataDir = home;
  }
}

SettingsImage MakeSettingsImage(const TCnfData& cnf) {
  // Value-initialised, so the padding bytes and the unused tail of each text field are zero.
  SettingsImage image{};
  PutInt32(image, kFormatId, cnf.FormatId);
  image[kLanguage] = cnf.Language;
  PutInt32(image, kDispMax, cnf.DispMax);
  PutInt32(image, kDispMin, cnf.DispMin);
  PutInt32(image, kLineStep, cnf.LineStep);
  image[kUseOther] = cnf.UseOther ? 1 : 0;
  image[kSpecialMode] = cnf.SpecialMode;
  image[kLoadMarks] = cnf.LoadMarks ? 1 : 0;
  image[kAutoRecompress] = cnf.AutoRecompress ? 1 : 0;
  image[kMissingTime] = cnf.MissingTime ? 1 : 0;
  PutText(image, kNoiseKey1, cnf.NoiseKey1);
  PutText(image, kNoiseKey2, cnf.NoiseKey2);
  PutText(image, kNoiseKey3, cnf.NoiseKey3);
  PutText(image, kDataDir, cnf.DataDir);
  return image;
}

void ParseSettingsImage(std::span<const std::uint8_t, SettingsFileSize> bytes, TCnfData& cnf) {
  cnf.FormatId = GetInt32(bytes, kFormatId);
  cnf.Language = bytes[kLanguage];
  cnf.DispMax = GetInt32(bytes, kDispMax);
  cnf.DispMin = GetInt32(bytes, kDispMin);
  cnf.LineStep = GetInt32(bytes, kLineStep);
  // Any nonzero byte reads as true.
  cnf.UseOther = bytes[kUseOther] != 0;
  cnf.SpecialMode = bytes[kSpecialMode];
  cnf.LoadMarks = bytes[kLoadMarks] != 0;
  cnf.AutoRecompress = bytes[kAutoRecompress] != 0;
  cnf.MissingTime = bytes[kMissingTime] != 0;
  cnf.NoiseKey1 = GetText(bytes, kNoiseKey1);
  cnf.NoiseKey2 = GetText(bytes, kNoiseKey2);
  cnf.NoiseKey3 = GetText(bytes, kNoiseKey3);
  // SettingsPath is not stored in the file and is left as it was.
  cnf.DataDir = GetText(bytes, kDataDir);
}

void LoadSettings(TCnfData& cnf, const std::string& programPath, Dialogs& dialogs) {
  // Copied because reject calls DefaultSettings, which overwrites the whole record, SettingsPath
  // included.
  const std::string path = cnf.SettingsPath;
  auto reject = [&] {
    dialogs.Message(std::string(msg::SettingsInvalid));
    DefaultSettings(cnf, programPath);
  };
  std::string bytes;
  try {
    bytes = ReadFileBytes(path, SettingsFileSize + 1);  // enough to tell a longer file
  } catch (const FileError&) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) reject();  // there, but unreadable
    // A missing file is not an error: cnf keeps the values it came with, and no message is shown.
    return;
  }
  // Only the exact size is accepted; both shorter and longer files are rejected.
  if (bytes.size() != SettingsFileSize) return reject();
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::span<const std::uint8_t, SettingsFileSize> image(data, SettingsFileSize);
  // The format id must equal TCnfData's default, so a file in any other format is replaced by
  // defaults.
  if (GetInt32(image, kFormatId) != TCnfData{}.FormatId) return reject();
  ParseSettingsImage(image, cnf);
  cnf.SettingsPath = path;
  // A language byte that means nothing (a damaged file) falls back to the
  // program's default, so that messages, captions and the report agree.
  if (cnf.Language > 1) cnf.Language = DefaultLanguageOf(programPath);
}

void SaveSettings(const TCnfData& cnf) {
  const std::string userDir = UserSettingsDir();
  // The directory is created, with mode 0700 for new parts, only when the settings file sits
  // directly in the user settings directory; a file beside the program needs none.
  if (!userDir.empty() && DirectoryOf(cnf.SettingsPath) == userDir) MakeDirectories(userDir);
  const SettingsImage image = MakeSettingsImage(cnf);
  // A FileError from MakeDirectories is not caught here and reaches the caller.
  WriteFileBytes(cnf.SettingsPath,
                 std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
}

std::string LanguageName(int language) {
  switch (language) {
    case 0: return "Japanese";
    case 1: return "English";
    // Any other value reports "null".
    default: return "null";
  }
}

std::string SettingsReport(const TCnfData& cnf) {
  std::string text;
  // Lines are separated by a bare carriage return, and only some of the record's fields appear.
  text += "設定内容\r設定ファイル名      " + cnf.SettingsPath + "\r";
  text += "データ表示部の      最大:" + std::to_string(cnf.DispMax) +
          "  最小:" + std::to_string(cnf.DispMin) + "\r";
  text += "拡大表示のライン間  " + std::to_string(cnf.LineStep) + "\r";
  text += "データファイルのディレクトリ名\r";
  // The directory stands on its own line, indented by 20 spaces.
  text += std::string(20, ' ') + cnf.DataDir + "\r";
  text += std::string("入力データの項目数  ") + (cnf.UseOther ? "True" : "False") + "\r";
  text += "言語　　　　　　　  " + LanguageName(cnf.Language) + "\r";
  return text;
}

}  // namespace velt
