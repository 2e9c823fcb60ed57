#include "core/file_size_report.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/errors.h"
#include "core/file_names.h"
#include "core/messages.h"
#include "core/text_file.h"

namespace velt {

void WriteFileSizeReport(Dialogs& dialogs, int language, const std::string& directory) {
  namespace fs = std::filesystem;
  std::vector<std::string> lines;
  std::error_code ec;
  fs::directory_iterator it(directory, ec);
  if (ec) throw FileError(directory, ec.message());
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    const std::string name = entry.path().filename().string();
    if (!MatchesPngMask(name)) continue;
    // A subdirectory counts with the size 0. The real size is written even
    // beyond 2 GiB.
    std::error_code sizeError;
    std::uintmax_t size = 0;
    if (!entry.is_directory(sizeError)) {
      size = entry.file_size(sizeError);
      if (sizeError) size = 0;
    }
    lines.push_back(name + "," + std::to_string(size));
  }
  if (ec) throw FileError(directory, ec.message());
  if (lines.empty()) return;
  // Plain byte order of the whole line: upper case before lower case, a
  // prefix before the longer line.
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
  });
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  WriteFileBytes((fs::path(directory) / FileSizeReportName).string(), text);
  dialogs.Inform(PickText(msg::FileSizeSaved, language));
}

}  // namespace velt
