#pragma once
// Observation times read out of image file names.
//
// VeltFFT names each image after the start of its ten-minute interval: the
// base of the name ends in MMDDhhmm, optionally preceded by a two-digit year
// (2601021234.png, obs11300050.png). The year of a name without one, and the
// century of a two-digit year, come from a clock reference taken once at
// program start, so every function here is a pure function of the name and
// that reference.

#include <cstdint>
#include <string>
#include <string_view>

namespace velt {

// The local date at program start, as the name rules need it.
struct ClockRef {
  int CurCentury = 20;  // first two digits of the four-digit year (20 for 2026)
  int CurYY = 0;        // last two digits of the year (26 for 2026)
  int CurMonth = 1;     // 1 to 12
};

// The clock reference for a calendar year and month (2026, 12).
ClockRef ClockRefOf(int year, int month);
// The clock reference from the computer's local date, now.
ClockRef LocalClockRef();

// An observation time: whole minutes since 30 December 1899 00:00, in local
// calendar time. Ten minutes later is exactly +10.
using TObsTime = std::int64_t;

// The time of a name without a stamp (or with digits that are no date):
// the day 999999999999 of the day-based scale, later than every real time,
// so stamp-less records sort last.
inline constexpr TObsTime NoStampTime = TObsTime{999999999999} * 1440;

// The observation time of a calendar date and time, or NoStampTime when the
// values are no valid date and time (month 13, day 32, 29 February of a
// common year, hour 24, minute 60 ...).
TObsTime CalendarTime(int year, int month, int day, int hour, int minute);

// The calendar fields of an observation time.
struct CalendarFields {
  int Year = 0;
  int Month = 0;  // 1 to 12
  int Day = 0;    // 1 to 31
  int Hour = 0;   // 0 to 23
  int Minute = 0;
};

// The calendar date and time of a real observation time (the inverse of
// CalendarTime); NoStampTime has none and gives zeros.
CalendarFields CalendarOf(TObsTime time);

// The number of days of a month of a year (28 to 31).
int DaysInMonth(int year, int month);

// The base of a name: without its extension (from the last "." on, unless a
// "/" follows that "."). A name without "." is its own base. A path keeps its
// directory: the ".bak" and ".ini" names are made from it.
std::string_view NameBase(std::string_view name);

// The last 8 characters of the base when they are 8 decimal digits
// (MMDDhhmm), otherwise empty.
std::string NameDigits(std::string_view name);

// The 12-digit stamp YYYYMMDDhhmm, or empty. A two-digit year later than the
// current one belongs to the previous century; without a two-digit year, a
// month later than the current one belongs to last year.
std::string NameStamp(std::string_view name, const ClockRef& clock);

// The observation time of the name's stamp; NoStampTime without a stamp or
// when the stamp is no valid date and time.
TObsTime NameToTime(std::string_view name, const ClockRef& clock);

// The slot text "YYYY/MM/DD hh:m0" (16 characters) of the ten-minute slot the
// name's minute falls in, or empty. Made from the stamp as it stands, without
// a check of the date.
std::string SlotTextOf(std::string_view name, const ClockRef& clock);

// The minutes of its ten-minute slot that the image covers, 10 - the last
// digit of the minute, as decimal text ("1" to "10"), or empty.
std::string DefaultMinutes(std::string_view name);

// Whether a directory entry matches the image mask "*.png". The letter case
// of the extension does not matter (VeltFFT on Windows may write ".PNG").
bool MatchesPngMask(std::string_view name);

// The letter case rule of file names in the list and the masks: the name
// with its ASCII letters in lower case, every other byte as it is. In a name
// that is no UTF-8 (cp932 from a Windows machine) the second byte of a
// double-byte character may look like a letter and is none: "\x83\x41" (ア)
// and "\x83\x61" (ャ) stay apart.
std::string FoldedName(std::string_view name);

// Whether two names are the same without regard to letter case.
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace velt
