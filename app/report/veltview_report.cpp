// veltview-report DIR [--csv FILE] [--table FILE]
// Reads DIR/veltdata.csv and writes the hourly counts of the tally: the
// lines of the hours (default DIR/hourly.csv) and the monthly table of the
// bulletins (default DIR/hourly.txt). Existing files are replaced.
//
// Exit status 0 when both files were written; 1 when the data file is
// missing or cannot be read (nothing is written then) or a file cannot be
// written; 2 for a wrong command line.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/file_names.h"
#include "core/hourly_report.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: veltview-report DIR [--csv FILE] [--table FILE]\n"
               "  reads DIR/veltdata.csv and writes the hourly counts: one line per hour\n"
               "  (default DIR/hourly.csv) and the monthly table (default DIR/hourly.txt)\n");
  return 2;
}

// The same file, as far as the names tell.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec1, ec2;
  const auto ca = std::filesystem::weakly_canonical(std::filesystem::absolute(a), ec1);
  const auto cb = std::filesystem::weakly_canonical(std::filesystem::absolute(b), ec2);
  if (ec1 || ec2) return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
  return ca == cb;
}

// The left-out records, named (the first ten) so that they can be mended.
void ReportLeftOut(const char* why, const std::vector<std::string>& names) {
  if (names.empty()) return;
  std::string list;
  for (std::size_t i = 0; i < names.size() && i < 10; ++i) list += (i ? ", " : "") + names[i];
  if (names.size() > 10) list += ", and " + std::to_string(names.size() - 10) + " more";
  std::fprintf(stderr, "veltview-report: %zu record%s left out, %s: %s\n", names.size(),
               names.size() == 1 ? "" : "s", why, list.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, csv, table;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--csv" || arg == "--table") {
      if (i + 1 >= argc) return Usage();
      (arg == "--csv" ? csv : table) = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "veltview-report: unknown option %s\n", arg.c_str());
      return Usage();
    } else if (dir.empty()) {
      dir = arg;
    } else {
      std::fprintf(stderr, "veltview-report: more than one directory\n");
      return Usage();
    }
  }
  if (dir.empty()) return Usage();

  velt::HourlyReportPaths paths = velt::ReportPathsIn(dir);
  if (!csv.empty()) paths.Csv = csv;
  if (!table.empty()) paths.Table = table;
  // Neither report may replace the tally, nor the other report.
  for (const std::string* out : {&paths.Csv, &paths.Table}) {
    if (SameFile(*out, paths.Data)) {
      std::fprintf(stderr, "veltview-report: %s is the echo data file\n", out->c_str());
      return 2;
    }
  }
  if (SameFile(paths.Csv, paths.Table)) {
    std::fprintf(stderr, "veltview-report: --csv and --table name the same file %s\n", paths.Csv.c_str());
    return 2;
  }

  try {
    const velt::HourlyTally tally = velt::WriteHourlyReport(paths, velt::LocalClockRef());
    ReportLeftOut("no time stamp in the name", tally.NoStamp);
    ReportLeftOut("a count or Time that is no whole number", tally.Unreadable);
    int months = 0;
    for (std::size_t i = 0; i < tally.Hours.size(); ++i) {
      const velt::CalendarFields& w = tally.Hours[i].When;
      if (i == 0 || w.Month != tally.Hours[i - 1].When.Month || w.Year != tally.Hours[i - 1].When.Year) ++months;
    }
    std::printf("%s, %s: %zu hour%s with data in %d month%s\n", paths.Csv.c_str(), paths.Table.c_str(),
                tally.Hours.size(), tally.Hours.size() == 1 ? "" : "s", months, months == 1 ? "" : "s");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "veltview-report: %s\n", e.what());
    return 1;
  }
}
