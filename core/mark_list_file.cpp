/*
 * Writes the names of marked records, one per CR LF line, keeping the previous file as a backup,
 * and marks the records named by the lines of such a file.
 */
#include "core/mark_list_file.h"

#include "core/echo_data_file.h"
#include "core/text_file.h"

namespace velt {

void SaveMarkList(const EchoTable& table, const std::string& path) {
  if (!table.HasMarks()) return;
  std::string text;
  for (const TEData0& r : table.Records()) {
    if (r.Marked) text.append(r.FileName).append("\r\n");
  }
  WriteFileBytesKeepingBackup(path, BackupPathOf(path), text);
}

void LoadMarkList(EchoTable& table, const std::string& path) {
  // A missing file returns before ReadFileBytes is called, so only an existing file that cannot be
  // read throws.
  if (!FileExists(path)) return;
  const std::string text = ReadFileBytes(path);
  for (std::string_view line : SplitLines(text)) table.SetMarked(line);
}

}  // namespace velt
