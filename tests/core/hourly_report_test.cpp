/*
 * Checks the hourly report end to end: WriteHourlyReport reads the echo data file of a directory
 * and writes hourly.csv and hourly.txt, which are compared byte for byte with the strings below,
 * and the two formatters are also fed hand-built HourFigures. SaveHourlyFile is driven by scripted
 * dialogs to show when it asks before replacing a file. The command-line tool runs through
 * std::system with its standard error saved beside the temporary directory, and each run's status,
 * message and leftovers are checked.
 */
#include "core/hourly_report.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/errors.h"
#include "core/messages.h"
#include "core/temp_dir.h"

namespace velt {
namespace {

using testing::FileBytes;
using testing::PutFile;

// A tally over the turn of a year, in no particular order, as the viewer
// may have saved it after a few images were added late: a full hour, an hour
// with too few minutes for a rate and a tie of ES and IF (the 04:00 slot's
// ES wins, though the 04:10 line comes first), an hour of 30
// minutes, a lone slot with no code but a Japanese memo (雷 in cp932), an
// hour without echoes, and an image without a time stamp.
const std::string kDataFile2026 =
    "2612130300.png,2026/12/13 03:00,4,1,0,10,\r\n"
    "2612130310.png,2026/12/13 03:10,5,0,0,10,\r\n"
    "2612130320.png,2026/12/13 03:20,3,0,0,10,\r\n"
    "2612130330.png,2026/12/13 03:30,6,1,0,10,\r\n"
    "2612130340.png,2026/12/13 03:40,4,0,0,10,\r\n"
    "2612130350.png,2026/12/13 03:50,3,0,0,10,\r\n"
    "2612130410.png,2026/12/13 04:10,2,0,0,10,IF\r\n"
    "2612130400.png,2026/12/13 04:00,1,0,0,10,ES,IF\r\n"
    "2612132340.png,2026/12/13 23:40,2,0,0,10,\r\n"
    "2612132320.png,2026/12/13 23:20,1,0,0,10,\r\n"
    "2612132330.png,2026/12/13 23:30,2,0,0,10,\r\n"
    "2612150005.png,2026/12/15 00:00,0,0,0,5,\x97\x8b\r\n"
    "noise.png,,1,0,0,10,IF\r\n";
// Three empty 10-minute slots of 2027/01/01: 30 minutes are enough for a rate, so that hour's rate
// is 0 with an empty code, and the table gains a second month's block.
const std::string kDataFile = kDataFile2026 +
    "2701010000.png,2027/01/01 00:00,0,0,0,10,\r\n"
    "2701010010.png,2027/01/01 00:10,0,0,0,10,\r\n"
    "2701010020.png,2027/01/01 00:20,0,0,0,10,\r\n";

// Columns: hour, echoes, long, other, minutes, rate, code. The 03 hour has 4+5+3+6+4+3 = 25 echoes
// in 60 minutes, so its rate is 25. The 23 hour has 5 echoes in 30 minutes, so its rate is 5 * 60
// / 30 = 10. The 04 hour's 20 minutes give no rate, so that field is empty and ES is written.
const std::string kCsv2026 =
    "2026/12/13 03,25,2,0,60,25,\r\n"
    "2026/12/13 04,3,0,0,20,,ES\r\n"
    "2026/12/13 23,5,0,0,30,10,\r\n"
    "2026/12/15 00,0,0,0,5,,-\r\n";
const std::string kCsv = kCsv2026 + "2027/01/01 00,0,0,0,30,0,\r\n";

// One block per month: the hour header, then a row only for each day with data (none for the
// 14th). Each cell is three characters wide and right-aligned, holding the rate or, for an hour
// without one, its code or "-". A blank line closes the block.
const std::string kTable2026 =
    "2026/12| 00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23\r\n"
    "-------+------------------------------------------------------------------------\r\n"
    "     13|          25 ES                                                       10\r\n"
    "     15|  -                                                                     \r\n"
    "\r\n";
const std::string kTable = kTable2026 +
    "2027/01| 00 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23\r\n"
    "-------+------------------------------------------------------------------------\r\n"
    "     01|  0                                                                     \r\n"
    "\r\n";

// The clock for WriteHourlyReport; the tool tests run on today's clock instead and are fed only
// the 2026 records.
const ClockRef kJanuary2027 = ClockRefOf(2027, 1);

TEST(HourlyReport, BothFilesByteForByte) {
  testing::TempDir dir;
  PutFile(dir / "veltdata.csv", kDataFile);
  const HourlyTally tally = WriteHourlyReport(ReportPathsIn(dir.Path().string()), kJanuary2027);
  EXPECT_EQ(FileBytes(dir / "hourly.csv"), kCsv);
  EXPECT_EQ(FileBytes(dir / "hourly.txt"), kTable);
  // noise.png falls in no hour and is only named in the tally.
  EXPECT_EQ(tally.NoStamp, std::vector<std::string>{"noise.png"});
  // The data file is only read.
  EXPECT_EQ(FileBytes(dir / "veltdata.csv"), kDataFile);
  EXPECT_FALSE(std::filesystem::exists(dir / "veltdata.bak"));
}

TEST(HourlyReport, NoDataGivesEmptyFilesAndWideFieldsGrow) {
  EXPECT_EQ(FormatHourlyCsv({}), "");
  EXPECT_EQ(FormatHourlyTable({}), "");

  HourFigures busy;
  busy.When = CalendarOf(CalendarTime(2026, 12, 14, 1, 0));
  busy.Echo = 200;
  // The rate is set by hand, unlike the 200 that 200 echoes in 60 minutes would give: the
  // formatters print it as given.
  busy.Minutes = 10 * 6;
  busy.Rate = 1234;
  HourFigures key = busy;
  key.When.Hour = 2;
  key.Rate = -1;
  key.Code = "TV1x";  // a noise key of the settings
  const std::string table = FormatHourlyTable({busy, key});
  // A value wider than its cell takes its own width with no leading blank: "1234" fills hour 01
  // and "TV1x" follows at once, pushing later hours to the right.
  EXPECT_NE(table.find("\r\n     14|   1234TV1x   "), std::string::npos) << table;
  EXPECT_EQ(FormatHourlyCsv({busy, key}), "2026/12/14 01,200,0,0,60,1234,\r\n2026/12/14 02,200,0,0,60,,TV1x\r\n");
}

TEST(HourlyReport, AMissingOrUnreadableDataFileIsAnErrorNamingItAndNothingIsWritten) {
  testing::TempDir dir;
  const HourlyReportPaths paths = ReportPathsIn(dir.Path().string());
  const struct {
    const char* what;
    void (*make)(const testing::TempDir&);
    const char* message;
  } cases[] = {
      {"missing", [](const testing::TempDir&) {}, "No such file or directory"},
      {"a directory", [](const testing::TempDir& d) { std::filesystem::create_directory(d / "veltdata.csv"); },
       "Is a directory"},
  };
  // Both cases share one directory, so "missing" must come first: the second case leaves a
  // directory at the data file's path.
  for (const auto& c : cases) {
    c.make(dir);
    try {
      WriteHourlyReport(paths, kJanuary2027);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const FileError& e) {
      EXPECT_EQ(e.Path(), paths.Data) << c.what;
      EXPECT_EQ(std::string(e.what()), paths.Data + ": " + c.message) << c.what;
    }
    EXPECT_FALSE(std::filesystem::exists(paths.Csv)) << c.what;
    EXPECT_FALSE(std::filesystem::exists(paths.Table)) << c.what;
  }
}

TEST(HourlyReport, SavingAsksBeforeReplacingAFileWithTheDataFilesQuestion) {
  testing::TempDir dir;
  const std::string path = dir / "hourly.txt";
  HourFigures hour;
  hour.When = CalendarOf(CalendarTime(2026, 12, 13, 0, 0));
  hour.Code = "-";

  ScriptedDialogs dialogs;
  EXPECT_TRUE(SaveHourlyFile(HourlyFile::Table, path, {hour}, dialogs, 0));  // no file: no question
  EXPECT_TRUE(dialogs.Log().empty());
  const std::string written = FileBytes(path);
  EXPECT_EQ(written.substr(0, 9), "2026/12| ");

  PutFile(path, "kept");
  dialogs.Script({Answer::No, Answer::Yes});
  // The last argument chose the question's language: with 1 the log shows the English text, with 0
  // the Japanese. Answering No returns false and leaves the file as it was.
  EXPECT_FALSE(SaveHourlyFile(HourlyFile::Table, path, {hour}, dialogs, 1));
  EXPECT_EQ(FileBytes(path), "kept");
  EXPECT_TRUE(SaveHourlyFile(HourlyFile::Table, path, {hour}, dialogs, 0));
  EXPECT_EQ(FileBytes(path), written);
  ASSERT_EQ(dialogs.Log().size(), 2u);
  EXPECT_EQ(dialogs.Log()[0].text, path + std::string(msg::FileExistsOverwrite.en));
  EXPECT_EQ(dialogs.Log()[1].text, path + std::string(msg::FileExistsOverwrite.ja));
  EXPECT_STREQ(HourlyFileName(HourlyFile::Csv), "hourly.csv");
  EXPECT_STREQ(HourlyFileName(HourlyFile::Table), "hourly.txt");
}

// --- veltview-report --------------------------------------------------------

struct ToolRun {
  int status;
  std::string err;
};

ToolRun Tool(const std::string& args, const testing::TempDir& dir) {
  // The error file lies beside the temporary directory, not in it, so the checks that the
  // directory stays empty still hold; standard output is dropped.
  const std::string errPath = dir.Path().parent_path() / (dir.Path().filename().string() + ".err");
  const std::string command = std::string(VELT_REPORT_TOOL) + " " + args + " >/dev/null 2>" + errPath;
  const int raw = std::system(command.c_str());
  // A run that did not exit normally, such as one killed by a signal, gives -1.
  ToolRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, FileBytes(errPath)};
  std::filesystem::remove(errPath);
  return run;
}

TEST(HourlyReportTool, WritesBothFilesIntoTheDirectoryOrWhereTold) {
  testing::TempDir dir;
  // The tool reads names with today's clock: a two-digit year 26 is 2026
  // from 2026 to 2099.
  PutFile(dir / "veltdata.csv", kDataFile2026);
  const std::string d = dir.Path().string();
  ToolRun run = Tool(d, dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "veltview-report: 1 record left out, no time stamp in the name: noise.png\n");
  EXPECT_EQ(FileBytes(dir / "hourly.csv"), kCsv2026);
  EXPECT_EQ(FileBytes(dir / "hourly.txt"), kTable2026);

  // With --csv and --table the files go where named and match the defaults byte for byte.
  run = Tool(d + " --csv " + (dir / "a.csv") + " --table " + (dir / "b.txt"), dir);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FileBytes(dir / "a.csv"), FileBytes(dir / "hourly.csv"));
  EXPECT_EQ(FileBytes(dir / "b.txt"), FileBytes(dir / "hourly.txt"));
}

TEST(HourlyReportTool, ErrorsNameTheFileAndWriteNothing) {
  testing::TempDir dir;
  const std::string d = dir.Path().string();
  const std::string data = dir / "veltdata.csv";
  const struct {
    std::string args;
    int status;
    std::string err;
  } cases[] = {
      {d, 1, "veltview-report: " + data + ": No such file or directory\n"},
      {"", 2, "usage: veltview-report DIR [--csv FILE] [--table FILE]"},
      {d + " --csv", 2, "usage:"},
      {d + " --bogus", 2, "unknown option --bogus"},
      {d + " " + d, 2, "more than one directory"},
      {d + " --csv " + data, 2, data + " is the echo data file"},
      {d + " --table " + d + "/./veltdata.csv", 2, "is the echo data file"},
      {d + " --csv " + (dir / "x") + " --table " + (dir / "x"), 2, "name the same file"},
  };
  // An unreadable data file gives status 1. Each usage error gives 2 even though the data file is
  // missing in those runs too, so the usage error is what gets reported. An output path equal to
  // the data file is refused even when spelled with "/./".
  for (const auto& c : cases) {
    const ToolRun run = Tool(c.args, dir);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << c.args << "\n" << run.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << c.args;
  }
}

}  // namespace
}  // namespace velt
