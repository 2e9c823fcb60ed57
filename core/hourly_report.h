#pragma once
// The report files of the hourly counts (hourly_counts.h), as the monthly
// bulletins collect them. Both are written in the program's code page
// (cp932: codes are written as the memos hold them), CR LF after every line.
//
// "hourly.csv": one line per hour with data, in time order, no header:
//
//   YYYY/MM/DD hh,echo,long,other,minutes,rate,code
//   2026/12/13 03,25,2,0,60,25,
//   2026/12/13 04,3,0,0,20,,IF
//
// the rate empty when the hour has none, the code empty when it has a rate
// (an hour without a rate whose memos hold no code has the code "-").
//
// "hourly.txt": a block for every month with data, in time order:
//
//   2026/12| 00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23
//   -------+------------------------------------------------------------------------
//        13|          25 ES                                                       10
//   (a line for each further day with data, then a blank line)
//
// The heading is the month and the 24 hours, each " hh"; then 7 "-", "+" and
// 72 "-"; then a line for every day of the month with data: the day (two
// digits) right-aligned in 7 columns and "|", then for each hour a field of 3
// columns holding the rate, or the code, or blanks for an hour without data
// (a line keeps its trailing blanks: every line is 80 columns).
// A rate or code wider than 3 columns is written whole (the field grows);
// days without data have no line.

#include <string>
#include <vector>

#include "core/dialogs.h"
#include "core/hourly_counts.h"

namespace velt {

inline constexpr const char* HourlyCsvName = "hourly.csv";
inline constexpr const char* HourlyTableName = "hourly.txt";

enum class HourlyFile { Csv, Table };

// The standard name of the file, in the image directory.
const char* HourlyFileName(HourlyFile file);

// The bytes of the files for hours in time order.
std::string FormatHourlyCsv(const std::vector<HourFigures>& hours);
std::string FormatHourlyTable(const std::vector<HourFigures>& hours);
std::string FormatHourlyFile(HourlyFile file, const std::vector<HourFigures>& hours);

// Writes the file through the safe save, without asking. Throws FileError.
void WriteHourlyFile(HourlyFile file, const std::string& path, const std::vector<HourFigures>& hours);

// Asks before overwriting an existing file (the question of the data file),
// then WriteHourlyFile. False when the answer was No: nothing was written.
bool SaveHourlyFile(HourlyFile file, const std::string& path, const std::vector<HourFigures>& hours,
                    Dialogs& dialogs, int language);

// The files of the command-line tool.
struct HourlyReportPaths {
  std::string Data;   // the echo data file read
  std::string Csv;    // written
  std::string Table;  // written
};

// DIR/veltdata.csv, DIR/hourly.csv and DIR/hourly.txt.
HourlyReportPaths ReportPathsIn(const std::string& directory);

// Reads the echo data file with its own reader (names read with the clock
// reference), makes the figures with the five noise codes and writes both
// files without asking. A data file that is missing or cannot be read is a
// FileError naming it, and then nothing is written.
HourlyTally WriteHourlyReport(const HourlyReportPaths& paths, const ClockRef& clock);

}  // namespace velt
