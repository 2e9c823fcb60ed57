#include "core/hourly_counts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/cp932.h"

namespace velt {
namespace {

// One hour's figures in one line, for comparing whole tallies.
std::string Describe(const HourFigures& h) {
  char text[160];
  std::snprintf(text, sizeof text,
                "%04d/%02d/%02d %02d echo %lld long %lld other %lld min %lld rate %lld code '%s' n %d",
                h.When.Year, h.When.Month, h.When.Day, h.When.Hour, static_cast<long long>(h.Echo),
                static_cast<long long>(h.LongEcho), static_cast<long long>(h.Other),
                static_cast<long long>(h.Minutes), static_cast<long long>(h.Rate), h.Code.c_str(), h.Records);
  return text;
}

std::vector<std::string> Describe(const std::vector<HourFigures>& hours) {
  std::vector<std::string> lines;
  for (const HourFigures& h : hours) lines.push_back(Describe(h));
  return lines;
}

struct Line {
  const char* name;
  const char* echo;
  const char* longEcho;
  const char* other;
  const char* minutes;
  const char* memo;
};

// The records as the data file brings them, in the order given.
EchoTable TableOf(const std::vector<Line>& lines) {
  EchoTable table;
  table.InitTable(ClockRefOf(2026, 12));
  for (const Line& l : lines) table.StoreFromFile(l.name, l.echo, l.longEcho, l.other, l.minutes, l.memo);
  return table;
}

const CodeMatcher kStandard{ReportCodes()};

TEST(HourlyCounts, TheFiguresOfEachHourWithData) {
  EchoTable table = TableOf({
      // An hour across the end of November: its last slot and December's first.
      {"2611302350.png", "3", "1", "0", "10", ""},
      // A full hour with empty counts among them: 15 echoes in 60 minutes.
      {"2612010200.png", "3", "1", "", "10", "NS"},
      {"2612010210.png", "4", "", "1", "10", ""},
      {"2612010220.png", "", "", "", "10", ""},
      {"2612010230.png", "5", "2", "0", "10", ""},
      {"2612010240.png", "2", "0", "0", "10", "IF"},
      {"2612010250.png", "1", "0", "0", "10", ""},
      // 25 observed minutes, IF in most memos: no rate, the code IF.
      {"2612010100.png", "1", "0", "0", "10", "IF"},
      {"2612010110.png", "0", "0", "0", "5", "NS"},
      {"2612010120.png", "2", "0", "0", "10", "IF,NS"},
      // A tie of two against two: the code of the earliest slot (ES at
      // 03:10), though NS stands first in the table.
      {"2612010320.png", "0", "0", "0", "5", "NS"},
      {"2612010310.png", "0", "0", "0", "5", "ES"},
      {"2612010330.png", "0", "0", "0", "5", "NS"},
      {"2612010340.png", "0", "0", "0", "5", "ES"},
      // Nothing but empty texts: no minutes, no rate, no code.
      {"2612010400.png", "", "", "", "", ""},
      {"2612010000.png", "7", "0", "0", "10", ""},
      // 30 minutes are enough for a rate.
      {"2612010530.png", "1", "0", "0", "10", "IF"},
      {"2612010540.png", "1", "0", "0", "10", "IF"},
      {"2612010550.png", "1", "0", "0", "10", "IF"},
  });
  // An image of the listing without data counts nowhere.
  table.AddFiles({"2612010600.png"});

  const HourlyTally tally = HourlyCounts(table.Records(), kStandard);
  EXPECT_EQ(Describe(tally.Hours), (std::vector<std::string>{
                                       "2026/11/30 23 echo 3 long 1 other 0 min 10 rate -1 code '-' n 1",
                                       "2026/12/01 00 echo 7 long 0 other 0 min 10 rate -1 code '-' n 1",
                                       "2026/12/01 01 echo 3 long 0 other 0 min 25 rate -1 code 'IF' n 3",
                                       "2026/12/01 02 echo 15 long 3 other 1 min 60 rate 15 code '' n 6",
                                       "2026/12/01 03 echo 0 long 0 other 0 min 20 rate -1 code 'ES' n 4",
                                       "2026/12/01 04 echo 0 long 0 other 0 min 0 rate -1 code '-' n 1",
                                       "2026/12/01 05 echo 3 long 0 other 0 min 30 rate 6 code '' n 3",
                                   }));
  EXPECT_EQ(tally.Hours[0].Start, CalendarTime(2026, 11, 30, 23, 0));
  EXPECT_TRUE(tally.NoStamp.empty());
  EXPECT_TRUE(tally.Unreadable.empty());
}

// Left out and named: a name without a time stamp (it would fall in no
// hour), and values that are no whole number of 0 or more.
TEST(HourlyCounts, RecordsWithoutTimeOrWithValuesThatAreNoNumberAreLeftOutAndNamed) {
  const EchoTable table = TableOf({
      {"image.png", "5", "0", "0", "10", "IF"},
      {"2612010000.png", "2", "0", "0", "10", ""},
      {"2612010010.png", "x3", "0", "0", "10", ""},
      {"2612010020.png", "1", "-1", "0", "10", ""},
      {"2612010030.png", "1", "0", "0", " 9", ""},
      {"2612010040.png", "1", "0", "0", "1000000000", ""},
      {"2612311250.png", "1", "0", "0", "10", ""},
      {"1399999999.png", "1", "0", "0", "10", ""},  // digits that are no date
  });
  const HourlyTally tally = HourlyCounts(table.Records(), kStandard);
  EXPECT_EQ(tally.NoStamp, (std::vector<std::string>{"image.png", "1399999999.png"}));
  EXPECT_EQ(tally.Unreadable,
            (std::vector<std::string>{"2612010010.png", "2612010020.png", "2612010030.png", "2612010040.png"}));
  EXPECT_EQ(Describe(tally.Hours), (std::vector<std::string>{
                                       "2026/12/01 00 echo 2 long 0 other 0 min 10 rate -1 code '-' n 1",
                                       "2026/12/31 12 echo 1 long 0 other 0 min 10 rate -1 code '-' n 1",
                                   }));
}

TEST(HourlyCounts, RatesAreRoundedExactlyWithHalvesToTheEvenNumber) {
  const struct {
    std::int64_t echo, minutes, rate;
  } cases[] = {
      {5, 40, 8},    // 7.5
      {3, 40, 4},    // 4.5
      {1, 40, 2},    // 1.5
      {7, 40, 10},   // 10.5
      {9, 40, 14},   // 13.5
      {2, 45, 3},    // 2.67
      {1, 45, 1},    // 1.33
      {10, 50, 12},  // exact
      {0, 60, 0},
      {1, 30, 2},
      {1, 29, -1},  // too few minutes
      {0, 0, -1},
      {25, 120, 12},  // 12.5, two images per slot
      {999'999'999, 30, 1'999'999'998},
  };
  for (const auto& c : cases) EXPECT_EQ(RoundedRate(c.echo, c.minutes), c.rate) << c.echo << "/" << c.minutes;
}

TEST(HourlyCounts, WholeNumbers) {
  const struct {
    const char* text;
    bool ok;
    std::int64_t value;
  } cases[] = {{"", true, 0},        {"0", true, 0},         {"007", true, 7},    {"999999999", true, 999999999},
               {"1000000000", false, 0}, {"-1", false, 0},   {"+1", false, 0},    {" 1", false, 0},
               {"1 ", false, 0},     {"1.5", false, 0},      {"３", false, 0}};
  for (const auto& c : cases) {
    std::int64_t value = -5;
    EXPECT_EQ(WholeNumber(c.text, value), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// Memos are bytes: cp932 as the data file holds them, where a double-byte
// character's second byte may look like a letter, or Japanese UTF-8 from a
// file edited elsewhere. The noise keys of the settings (UTF-8 in memory)
// are matched in the memo's own encoding.
TEST(HourlyCounts, TheCodeOfAMemoIsTheCodeThatBeginsFirst) {
  const std::string rai = "\x97\x8b";   // 雷 in cp932
  const std::string o = "\x83\x49";     // オ in cp932: its second byte is "I"
  const CodeMatcher withKeys(ReportCodes({"雷", "", "IFX"}));
  const struct {
    std::string memo;
    const CodeMatcher* codes;
    std::string code;
  } cases[] = {
      {"NS,IF", &kStandard, "NS"},
      {"noise IF then ES", &kStandard, "IF"},
      {"xESIF", &kStandard, "ES"},
      {"CW", &kStandard, "CW"},
      {"DW", &kStandard, "DW"},
      {"if es", &kStandard, ""},  // letter case counts
      {"", &kStandard, ""},
      {o + "F", &kStandard, ""},     // 83 49 46: no "IF" at a character's start
      {o + "IF", &kStandard, "IF"},
      {"雷IF", &kStandard, "IF"},  // UTF-8 memo
      {rai + "IF", &withKeys, rai},  // the key's cp932 spelling, first in the memo
      {"雷 IF", &withKeys, rai},     // a UTF-8 memo finds the key in UTF-8
      {"IFX", &withKeys, "IFX"},     // the longer of two codes at one place
      {"IF", &withKeys, "IF"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.codes->CodeOf(c.memo), c.code) << ShownText(c.memo);
  EXPECT_EQ(withKeys.Codes().size(), 7u);  // the empty key dropped
}

TEST(HourlyCounts, NoiseKeysCountInTheHoursCode) {
  const EchoTable table = TableOf({
      {"2612010000.png", "0", "0", "0", "5", "\x97\x8b"},
      {"2612010010.png", "0", "0", "0", "5", "\x97\x8b IF"},
      {"2612010020.png", "0", "0", "0", "5", "IF"},
  });
  EXPECT_EQ(HourlyCounts(table.Records(), kStandard).Hours.at(0).Code, "IF");
  EXPECT_EQ(HourlyCounts(table.Records(), CodeMatcher(ReportCodes({"雷"}))).Hours.at(0).Code, "\x97\x8b");
}

TEST(HourlyCounts, CalendarOfAnObservationTime) {
  const struct {
    int y, mo, d, h, mi;
  } cases[] = {{2026, 12, 13, 3, 40}, {2024, 2, 29, 23, 59}, {2000, 3, 1, 0, 0}, {1899, 12, 30, 0, 0},
               {1899, 12, 29, 23, 50}, {1, 1, 1, 0, 0},      {9999, 12, 31, 23, 59}};
  for (const auto& c : cases) {
    const CalendarFields f = CalendarOf(CalendarTime(c.y, c.mo, c.d, c.h, c.mi));
    EXPECT_EQ(std::vector<int>({f.Year, f.Month, f.Day, f.Hour, f.Minute}),
              std::vector<int>({c.y, c.mo, c.d, c.h, c.mi}));
  }
  EXPECT_EQ(DaysInMonth(2024, 2), 29);
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2026, 11), 30);
}

}  // namespace
}  // namespace velt
