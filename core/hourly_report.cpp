/*
 * Lays out the hourly figures as the CSV and as a fixed-width month table, and writes them.
 * FormatHourlyCsv writes one line per hour. FormatHourlyTable groups hours by month and day into
 * 24 columns of three characters. Both expect the time order that HourlyCounts produces.
 * WriteHourlyReport reads the data file into an EchoTable, tallies it with the five noise codes
 * only and writes both files; SaveHourlyFile writes one file, and only after AskOverwrite agrees.
 */
#include "core/hourly_report.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "core/echo_data_file.h"
#include "core/errors.h"
#include "core/safe_file.h"

namespace velt {
namespace {

// A number right-aligned in `width` columns, or longer when it needs more.
void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() < width) out.append(width - text.size(), ' ');
  out.append(text);
}

void AppendTwoDigits(std::string& out, int value) {
  out += char('0' + value / 10 % 10);
  // Only the last two digits are written: 5 gives 05.
  out += char('0' + value % 10);
}

// "YYYY/MM" of an hour.
std::string MonthText(const CalendarFields& when) {
  char text[16];
  // The year is zero-padded to four digits, so for years up to 9999 the label is seven characters
  // wide.
  std::snprintf(text, sizeof text, "%04d/%02d", when.Year, when.Month);
  return text;
}

bool SameMonth(const CalendarFields& a, const CalendarFields& b) { return a.Year == b.Year && a.Month == b.Month; }

}  // namespace

const char* HourlyFileName(HourlyFile file) { return file == HourlyFile::Csv ? HourlyCsvName : HourlyTableName; }

std::string FormatHourlyCsv(const std::vector<HourFigures>& hours) {
  std::string out;
  out.reserve(hours.size() * 40);
  for (const HourFigures& h : hours) {
    out += MonthText(h.When);
    out += '/';
    AppendTwoDigits(out, h.When.Day);
    out += ' ';
    AppendTwoDigits(out, h.When.Hour);
    for (std::int64_t value : {h.Echo, h.LongEcho, h.Other, h.Minutes}) out.append(",").append(std::to_string(value));
    // Example with a rate: 2026/01/02 12,5,0,1,40,8; without one: 2026/01/02 12,2,0,0,20,,IF. Both
    // the rate column and the code column are always present, with one of them left empty.
    out += ',';
    if (h.HasRate()) out += std::to_string(h.Rate);
    out += ',';
    if (!h.HasRate()) out += h.Code;
    out += "\r\n";
  }
  return out;
}

std::string FormatHourlyTable(const std::vector<HourFigures>& hours) {
  std::string out;
  for (std::size_t i = 0; i < hours.size();) {
    // The month's heading.
    const CalendarFields month = hours[i].When;
    out += MonthText(month);
    out += '|';
    for (int hour = 0; hour < 24; ++hour) {
      out += ' ';
      AppendTwoDigits(out, hour);
    }
    out += "\r\n";
    // Seven dashes under the YYYY/MM label and 72 under the 24 hour columns of three characters
    // each.
    out.append(7, '-').append("+").append(72, '-').append("\r\n");
    // A line for each day with data.
    while (i < hours.size() && SameMonth(hours[i].When, month)) {
      const int day = hours[i].When.Day;
      out.append(5, ' ');
      // Five spaces and the two-digit day fill the same seven columns as the month label.
      AppendTwoDigits(out, day);
      out += '|';
      for (int hour = 0; hour < 24; ++hour) {
        // A day's hours come in rising order, so testing the next unused hour against each column
        // moves i on once per filled slot; an empty slot gets three spaces.
        const bool here = i < hours.size() && SameMonth(hours[i].When, month) && hours[i].When.Day == day &&
                          hours[i].When.Hour == hour;
        if (!here) {
          out.append(3, ' ');
          continue;
        }
        const HourFigures& h = hours[i++];
        // A rate of 7 is written as two spaces and 7; an hour without a rate shows its code or
        // "-".
        AppendPadded(out, h.HasRate() ? std::to_string(h.Rate) : h.Code, 3);
      }
      out += "\r\n";
    }
    out += "\r\n";
  }
  return out;
}

std::string FormatHourlyFile(HourlyFile file, const std::vector<HourFigures>& hours) {
  return file == HourlyFile::Csv ? FormatHourlyCsv(hours) : FormatHourlyTable(hours);
}

void WriteHourlyFile(HourlyFile file, const std::string& path, const std::vector<HourFigures>& hours) {
  WriteFileBytes(path, FormatHourlyFile(file, hours));
}

bool SaveHourlyFile(HourlyFile file, const std::string& path, const std::vector<HourFigures>& hours,
                    Dialogs& dialogs, int language) {
  // When AskOverwrite returns false nothing is written, and the caller gets false.
  if (!AskOverwrite(path, dialogs, language)) return false;
  WriteHourlyFile(file, path, hours);
  return true;
}

HourlyReportPaths ReportPathsIn(const std::string& directory) {
  const std::filesystem::path dir(directory);
  return {(dir / EchoDataFileName).string(), (dir / HourlyCsvName).string(), (dir / HourlyTableName).string()};
}

HourlyTally WriteHourlyReport(const HourlyReportPaths& paths, const ClockRef& clock) {
  // The reader passes over a missing file in silence; a report of nothing
  // would look like a night without data.
  struct stat st {};
  // A missing or unreadable data file throws with the system message from stat.
  if (::stat(paths.Data.c_str(), &st) != 0) throw FileError::FromErrno(paths.Data);
  // A directory passes stat, so it is reported with the EISDIR message instead.
  if (S_ISDIR(st.st_mode)) throw FileError::FromErrno(paths.Data, EISDIR);
  EchoTable table;
  table.InitTable(clock);
  ReadDataFile(table, paths.Data);
  // ReportCodes is called with no keys, so only the five noise codes count here.
  HourlyTally tally = HourlyCounts(table.Records(), CodeMatcher(ReportCodes()));
  const std::string csv = FormatHourlyCsv(tally.Hours);
  const std::string text = FormatHourlyTable(tally.Hours);
  // Both texts are built before either write, so a failure while formatting writes nothing; a
  // failure while writing the table leaves the new CSV in place.
  WriteFileBytes(paths.Csv, csv);
  WriteFileBytes(paths.Table, text);
  return tally;
}

}  // namespace velt
