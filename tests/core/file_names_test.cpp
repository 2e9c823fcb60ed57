/*
 * Tests the free functions that read a capture time out of an image name: the eight digits
 * MMDDhhmm, the full stamp with its year taken from the name or from the clock reference, the slot
 * text, the default minutes and the minute count. A table of names drives one parameterized test.
 * Separate tests pin the day scale, the date checks, NoStampTime, ClockRefOf and the
 * case-insensitive png mask.
 */
#include "core/file_names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

namespace velt {
namespace {

// Two references: under December every year-less month stays in the same year, while under March
// any later month falls in the year before.
const ClockRef kDec2026 = ClockRefOf(2026, 12);
const ClockRef kMar2026 = ClockRefOf(2026, 3);

// Expected results for one name; empty strings mean the name has no usable stamp.
struct NameCase {
  const char* why;
  const char* name;
  ClockRef clock;
  const char* digits;
  const char* stamp;
  const char* slot;
  const char* minutes;
};

// The rows show the year rules. A two-digit year above the reference's 26 is read as 19xx (99
// gives 1999). Without a year, a month after the reference month goes to the year before (12
// against March gives 2025). Only the last eight digits form the stamp, and a year is taken only
// from the two digits right before them.
const NameCase kNameCases[] = {
    {"two-digit year", "2601021234.png", kDec2026, "01021234", "202601021234", "2026/01/02 12:30", "6"},
    {"two-digit year after the current one: last century", "9912312350.png", kDec2026, "12312350",
     "199912312350", "1999/12/31 23:50", "10"},
    {"prefix, no year, month before the current one", "obs11300050.png", kDec2026, "11300050",
     "202611300050", "2026/11/30 00:50", "10"},
    {"seven digits", "1234567.png", kDec2026, "", "", "", ""},
    {"no digits", "image.png", kDec2026, "", "", "", ""},
    {"month after the current one: last year; minute 59", "obs12312359.png", kMar2026, "12312359",
     "202512312359", "2025/12/31 23:50", "1"},
    {"month equal to the current one: this year", "obs03010000.png", kMar2026, "03010000",
     "202603010000", "2026/03/01 00:00", "10"},
    {"base of exactly eight digits", "01021234.png", kDec2026, "01021234", "202601021234",
     "2026/01/02 12:30", "6"},
    {"base of nine characters takes no year", "901021234.png", kMar2026, "01021234", "202601021234",
     "2026/01/02 12:30", "6"},
    {"year from the tail of a longer run of digits", "1232601021234.png", kDec2026, "01021234",
     "202601021234", "2026/01/02 12:30", "6"},
    {"two-digit year equal to the current one", "2612010000.png", kDec2026, "12010000",
     "202612010000", "2026/12/01 00:00", "10"},
    {"extension in capitals", "2601021234.PNG", kDec2026, "01021234", "202601021234",
     "2026/01/02 12:30", "6"},
    {"name without extension", "2601021234", kDec2026, "01021234", "202601021234",
     "2026/01/02 12:30", "6"},
    {"only the last extension goes", "2601021234.png.png", kDec2026, "", "", "", ""},
    {"letter just before the digits: no year", "x01021234.png", kDec2026, "01021234",
     "202601021234", "2026/01/02 12:30", "6"},
    {"digits that are no date keep their texts", "2613321234.png", kDec2026, "13321234",
     "202613321234", "2026/13/32 12:30", "6"},
};

class NameRules : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameRules, DigitsStampSlotAndMinutes) {
  const NameCase& c = GetParam();
  SCOPED_TRACE(c.why);
  EXPECT_EQ(NameDigits(c.name), c.digits);
  EXPECT_EQ(NameStamp(c.name, c.clock), c.stamp);
  EXPECT_EQ(SlotTextOf(c.name, c.clock), c.slot);
  // The default minutes count up to the next ten-minute slot: minute 34 gives 6, minute 59 gives
  // 1, and a minute ending in 0 gives the full 10.
  EXPECT_EQ(DefaultMinutes(c.name), c.minutes);
  // Only stampless names must give NoStampTime; a name like 2613321234 keeps its texts, and its
  // time is checked in a separate test.
  if (std::string(c.stamp).empty()) {
    EXPECT_EQ(NameToTime(c.name, c.clock), NoStampTime);
  }
}

// Shows each case in gtest's failure output by its file name and reason.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name << " (" << c.why << ")"; }

INSTANTIATE_TEST_SUITE_P(Examples, NameRules, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                           std::string id = info.param.name;
                           for (char& ch : id) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return id;
                         });

TEST(NameToTime, MinutesOfTheDayBasedScale) {
  // 30 December 1899 is day 0; 1 January 1900 day 2; 2 January 2026 day 46024.
  EXPECT_EQ(CalendarTime(1899, 12, 30, 0, 0), 0);
  EXPECT_EQ(CalendarTime(1900, 1, 1, 0, 1), 2 * 1440 + 1);
  // The time of day adds hours times 60 plus minutes, here 12 * 60 + 34 = 754, to the start of the
  // day.
  EXPECT_EQ(NameToTime("2601021234.png", kDec2026), 46024LL * 1440 + 12 * 60 + 34);
  // Ten minutes later is exactly ten more, across a day and a year.
  EXPECT_EQ(NameToTime("2601010000.png", kDec2026) - NameToTime("2512312350.png", kDec2026), 10);
}

TEST(NameToTime, DigitsThatAreNoDateGiveNoStampTime) {
  // Each name fails one check: month 13, day 32, hour 24, minute 60, 29 February 2026, month 00,
  // day 00 and 31 April.
  for (const char* name : {"2613011200.png", "2601321200.png", "2601012400.png", "2601011260.png",
                           "2602291200.png", "2600011200.png", "2601001200.png", "2604311200.png"}) {
    EXPECT_EQ(NameToTime(name, kDec2026), NoStampTime) << name;
  }
  EXPECT_NE(NameToTime("2402291200.png", kDec2026), NoStampTime) << "leap year";
  // Year 00 is not above 26, so it is read as 2000.
  EXPECT_NE(NameToTime("0002291200.png", kDec2026), NoStampTime) << "2000 is a leap year";
}

TEST(NameToTime, NoStampTimeIsLaterThanEveryRealTime) {
  // Lying after every real time is what sorts stampless records last.
  EXPECT_GT(NoStampTime, CalendarTime(9999, 12, 31, 23, 59));
  EXPECT_EQ(NameToTime("image.png", kDec2026), NoStampTime);
}

TEST(ClockRef, FromTheYearAndMonth) {
  const ClockRef c = ClockRefOf(2026, 12);
  // The century is 20 both for 2026 and for 2000.
  EXPECT_EQ(c.CurCentury, 20);
  EXPECT_EQ(c.CurYY, 26);
  EXPECT_EQ(c.CurMonth, 12);
  const ClockRef y2k = ClockRefOf(2000, 1);
  EXPECT_EQ(y2k.CurCentury, 20);
  EXPECT_EQ(y2k.CurYY, 0);
}

TEST(MatchesPngMask, ExtensionInAnyCase) {
  EXPECT_TRUE(MatchesPngMask("a.png"));
  EXPECT_TRUE(MatchesPngMask("A.PNG"));
  EXPECT_TRUE(MatchesPngMask(".png"));
  EXPECT_FALSE(MatchesPngMask("a.png.bak"));
  EXPECT_FALSE(MatchesPngMask("apng"));
  EXPECT_FALSE(MatchesPngMask("a.pn"));
}

}  // namespace
}  // namespace velt
