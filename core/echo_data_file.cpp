/*
 * Writes and reads the echo data file. WriteDataFile sorts the table, fills empty counts and joins
 * each record with data through DataFileLine, then writes the text with a ".bak" backup.
 * ReadDataFile splits the file's bytes into lines, cuts each line with ParseDataLine and hands the
 * fields to the table. ShownDataLine turns the same fields into the window's UTF-8, while the file
 * keeps the bytes unchanged.
 */
#include "core/echo_data_file.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/cp932.h"
#include "core/file_names.h"
#include "core/messages.h"
#include "core/text_file.h"

namespace velt {

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string FormatDataLine(const TEData0& r) {
  std::string line;
  line.reserve(r.FileName.size() + r.SlotText.size() + r.Memo.size() + 16);
  line.append(r.FileName).append(",").append(r.SlotText).append(",");
  line.append(r.EchoCount).append(",").append(r.LongEchoCount).append(",");
  line.append(r.OtherCount).append(",").append(r.ObsMinutes).append(",");
  line.append(r.Memo);
  return line;
}

std::string DataFileLine(const TEData0& r) {
  std::string line = FormatDataLine(r);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
  return line;
}

std::string ShownDataLine(const TEData0& r) {
  std::string line = FormatDataLine(r);
  // ASCII without "&" looks the same under ShownName and ShownText, so the joined line can be
  // returned as it is.
  if (ShowsAsItIs(line)) return line;  // the usual line: nothing to convert
  // The name is converted by ShownName, which prefers UTF-8, and every other field by ShownText,
  // so the line is built again field by field.
  line = ShownName(r.FileName);
  for (const std::string* field : {&r.SlotText, &r.EchoCount, &r.LongEchoCount, &r.OtherCount, &r.ObsMinutes, &r.Memo})
    line.append(",").append(ShownText(*field));
  return line;
}

std::string BackupPathOf(const std::string& path) { return std::string(NameBase(path)) + ".bak"; }

void WriteDataFile(EchoTable& table, const std::string& path) {
  // Sorting the table itself keeps the window's records in the same time order as the file's
  // lines.
  table.SortByTime();
  std::string text;
  text.reserve(table.Size() * 48);
  for (std::size_t i = 0; i < table.Size(); ++i) {
    if (!table.Records()[i].HasData()) continue;
    // The "0" is written into the record, not only into the file, so table and file agree after a
    // save.
    table.FillEmptyCounts(i);
    text += DataFileLine(table.Records()[i]);
    text += "\r\n";
  }
  WriteFileBytesKeepingBackup(path, BackupPathOf(path), text);
}

bool AskOverwrite(const std::string& path, Dialogs& dialogs, int language) {
  return !FileExists(path) || dialogs.AskYesNo(path + PickText(msg::FileExistsOverwrite, language));
}

bool SaveDataFile(EchoTable& table, const std::string& path, Dialogs& dialogs, int language) {
  if (!AskOverwrite(path, dialogs, language)) return false;
  WriteDataFile(table, path);
  return true;
}

namespace {

// Splits off the text up to the first "," and the "," itself; without a ","
// the whole rest is the field and nothing remains.
std::string_view TakeField(std::string_view& rest, int& count) {
  const std::size_t comma = rest.find(',');
  std::string_view field = rest.substr(0, comma);
  rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
  // Only a comma actually found is counted; "x.png,,3" gives two commas, so Count is 3 and the
  // memo is empty.
  if (comma != std::string_view::npos) ++count;
  return field;
}

}  // namespace

DataLineFields ParseDataLine(std::string_view rest) {
  DataLineFields f;
  int commas = 0;
  f.FileName = TakeField(rest, commas);
  f.SlotText = TakeField(rest, commas);
  f.EchoCount = TakeField(rest, commas);
  f.LongEchoCount = TakeField(rest, commas);
  f.OtherCount = TakeField(rest, commas);
  f.ObsMinutes = TakeField(rest, commas);
  f.Memo = rest;
  f.Count = commas + 1;
  return f;
}

void ReadDataFile(EchoTable& table, const std::string& path) {
  if (!FileExists(path)) return;
  const std::string text = ReadFileBytes(path);
  const std::vector<std::string_view> lines = SplitLines(text);
  table.Reserve(table.Size() + lines.size());
  for (std::string_view line : lines) {
    const DataLineFields f = ParseDataLine(line);
    // SlotText is dropped here because the table derives it again from the name.
    table.StoreFromFile(f.FileName, f.EchoCount, f.LongEchoCount, f.OtherCount, f.ObsMinutes, f.Memo);
  }
}

}  // namespace velt
