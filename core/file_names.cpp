/*
 * Turns image file names into observation times and calendar fields. NameBase and NameDigits
 * isolate the trailing MMDDhhmm digits. NameStamp adds a four-digit year, taken from an optional
 * two-digit prefix or from the ClockRef. NameToTime checks that stamp through CalendarTime, which
 * counts minutes from 30 December 1899 using the day-number pair DaysFromCivil and CivilFromDays;
 * CalendarOf reverses it. FoldedName gives the letter case rule for names and masks, stepping over
 * cp932 trail bytes so they are never lowered.
 */
#include "core/file_names.h"

#include <ctime>

#include "core/cp932.h"

namespace velt {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Callers pass a position followed by two decimal digits; nothing is checked here.
int TwoDigits(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Days since 1 March of year 0 of the proleptic Gregorian calendar.
constexpr std::int64_t DaysFromCivil(int year, int month, int day) {
  // Counts March-based years so that the leap day ends the year.
  const std::int64_t y = month <= 2 ? year - 1 : year;
  // Each era is 400 years of exactly 146097 days; subtracting 399 from a negative year makes the
  // division round down instead of toward zero.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (month + 9) % 12;
  // Day of the March-based year: (153 * mp + 2) / 5 gives the days before month mp, so January (mp
  // 10) gives 306, the days from March to December.
  const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  // Adds the leap days of the earlier years of the era: one for each fourth year, none for century
  // years; yoe stays below 400, so no 400-year term is needed.
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;  // days since 1 March of year 0
}

// The date of a day counted as DaysFromCivil counts it (time fields zero).
CalendarFields CivilFromDays(std::int64_t days) {
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  // This is the inverse of the step above: the leap-day corrections are taken out of the day of
  // the era before dividing by 365 gives the year of the era.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  CalendarFields c;
  c.Day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts from March, so 10 and 11 are January and February, which belong to the next calendar
  // year; that is the +1 in Year.
  c.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  c.Year = static_cast<int>(era * 400 + yoe + (c.Month <= 2 ? 1 : 0));
  return c;
}

// Day number of the TObsTime epoch: CalendarTime subtracts it and CalendarOf adds it back.
constexpr std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

CalendarFields CalendarOf(TObsTime time) {
  if (time == NoStampTime) return {};
  // Floor division: times before the epoch count back from it.
  std::int64_t days = time / 1440;
  std::int64_t minutes = time % 1440;
  // Example: time -1 truncates to days 0 and minutes -1, which this corrects to day -1 and 1439,
  // that is 29 December 1899 23:59.
  if (minutes < 0) minutes += 1440, --days;
  CalendarFields c = CivilFromDays(days + kEpochDays);
  c.Hour = static_cast<int>(minutes / 60);
  c.Minute = static_cast<int>(minutes % 60);
  return c;
}

ClockRef ClockRefOf(int year, int month) {
  return ClockRef{year / 100, year % 100, month};
}

ClockRef LocalClockRef() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills the caller's tm; tm_year counts from 1900 and tm_mon from 0.
  localtime_r(&now, &local);
  return ClockRefOf(local.tm_year + 1900, local.tm_mon + 1);
}

TObsTime CalendarTime(int year, int month, int day, int hour, int minute) {
  // Uses the real length of the month, so 29 February 2025 gives NoStampTime and 29 February 2024
  // is accepted.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
    return NoStampTime;
  }
  const std::int64_t days = DaysFromCivil(year, month, day) - kEpochDays;
  // Example: 1 January 1900 00:10 is day 2 after the epoch, so 2 * 1440 + 10 = 2890.
  return days * 1440 + hour * 60 + minute;
}

std::string_view NameBase(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A dot with a slash somewhere after it belongs to a directory, as in dir.v2/img, so the whole
  // name is the base.
  if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return name;
  return name.substr(0, dot);
}

std::string NameDigits(std::string_view name) {
  std::string_view base = NameBase(name);
  // Fewer than eight characters, or any non-digit among the last eight, gives empty; the digits
  // are not checked as a date here.
  if (base.size() < 8) return {};
  std::string_view last8 = base.substr(base.size() - 8);
  for (char c : last8) {
    if (!IsDigit(c)) return {};
  }
  return std::string(last8);
}

std::string NameStamp(std::string_view name, const ClockRef& clock) {
  const std::string d8 = NameDigits(name);
  if (d8.empty()) return {};
  const std::string_view base = NameBase(name);
  int year;
  // Two digits just before MMDDhhmm are the year. With a clock of March 2026, 2601021234.png gives
  // 2026 and a prefix of 27 gives 1927; obs11300050.png has no prefix and its month 11 is later
  // than 3, so it gets 2025.
  if (base.size() >= 10 && IsDigit(base[base.size() - 10]) && IsDigit(base[base.size() - 9])) {
    const int yy = TwoDigits(base, base.size() - 10);
    year = yy > clock.CurYY ? (clock.CurCentury - 1) * 100 + yy : clock.CurCentury * 100 + yy;
  } else {
    const int month = TwoDigits(d8, 0);
    year = clock.CurCentury * 100 + clock.CurYY - (month > clock.CurMonth ? 1 : 0);
  }
  return std::to_string(year) + d8;
}

TObsTime NameToTime(std::string_view name, const ClockRef& clock) {
  const std::string s = NameStamp(name, clock);
  if (s.size() != 12) return NoStampTime;  // also a year that is not four digits
  for (char c : s) {
    if (!IsDigit(c)) return NoStampTime;
  }
  const int year = std::stoi(s.substr(0, 4));
  // Example: 202601021234 becomes CalendarTime(2026, 1, 2, 12, 34), which still rejects an
  // impossible date such as month 13.
  return CalendarTime(year, TwoDigits(s, 4), TwoDigits(s, 6), TwoDigits(s, 8), TwoDigits(s, 10));
}

std::string SlotTextOf(std::string_view name, const ClockRef& clock) {
  const std::string s = NameStamp(name, clock);
  if (s.size() < 12) return {};
  // The stamp is the year in decimal followed by MMDDhhmm; with a year of
  // four digits this is characters 1-4, 5-6, 7-8, 9-10 and 11.
  std::string slot;
  slot.reserve(16);
  slot.append(s, 0, 4).append("/").append(s, 4, 2).append("/").append(s, 6, 2);
  // Example: 202601021234 gives 2026/01/02 12:30; the tens digit of the minute is kept and the
  // units digit becomes 0.
  slot.append(" ").append(s, 8, 2).append(":").append(s, 10, 1).append("0");
  return slot;
}

std::string DefaultMinutes(std::string_view name) {
  const std::string d8 = NameDigits(name);
  if (d8.empty()) return {};
  // A last digit of 4 gives 6, and a last digit of 0 gives 10.
  return std::to_string(10 - (d8[7] - '0'));
}

bool MatchesPngMask(std::string_view name) {
  if (name.size() < 4) return false;
  // No byte after the "." can be the second byte of a character.
  return FoldedName(name.substr(name.size() - 4)) == ".png";
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  // When IsUtf8 rejects the name it is read as cp932. In UTF-8 every byte of a multi-byte
  // character is 0x80 or above, so no trail byte can look like a letter there.
  const bool cp932 = !IsUtf8(name);
  for (std::size_t i = 0; i < folded.size(); ++i) {
    const auto b = static_cast<unsigned char>(folded[i]);
    if (b >= 'A' && b <= 'Z') {
      folded[i] = static_cast<char>(b - 'A' + 'a');
    } else if (cp932 && ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC))) {
      ++i;  // a lead byte: its trail byte stays as it is
    }
  }
  return folded;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  // Folding never changes the length, so unequal sizes settle the answer without folding.
  return a.size() == b.size() && FoldedName(a) == FoldedName(b);
}

}  // namespace velt
