#pragma once
// Hourly counts: the figures that observers send to the monthly bulletins,
// made from the echo records with data.
//
// For every hour (the date and hour of the records' observation times) that
// holds at least one record with data:
//   echo, long, other  the sums of the records' counts (an empty count is 0)
//   minutes            the sum of their observed minutes (an empty Time is 0)
//   rate               echo x 60 / minutes, rounded to the nearest whole
//                      number with a half going to the even one, when minutes
//                      is 30 or more; otherwise the hour has no rate. Worked
//                      out exactly in integers: 5 echoes in 40 minutes is
//                      7.5 and gives 8, 3 in 40 is 4.5 and gives 4.
//   code               only for an hour without a rate: the noise code that
//                      most of its records hold, a tie going to the code of
//                      the earliest slot among the tied; "-" when no record
//                      holds one.
// A record's code is the noise code that begins first in its memo.
//
// Left out, and named so that the observer can mend them: records whose name
// gives no time stamp, and records whose count or Time is not a whole number
// of 0 or more (a hand-edited data file). Counting them would put echoes
// without minutes, or minutes without echoes, into some hour's rate.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/echo_table.h"
#include "core/file_names.h"

namespace velt {

// The noise codes of the memo (the keys I, E, S, C and D insert them).
inline constexpr std::array<std::string_view, 5> NoiseCodes{"IF", "ES", "NS", "CW", "DW"};

// An hour needs this many observed minutes for a rate.
inline constexpr std::int64_t MinRateMinutes = 30;

// The code of an hour without a rate whose records hold none.
inline constexpr std::string_view NoCode = "-";

// Finds the noise code of a memo. Memos are bytes as the data file holds
// them: cp932, where the second byte of a double-byte character may look
// like an ASCII letter ("オF" is 83 49 46 and holds no "IF"), so codes are
// matched at character starts only; a memo that reads as Japanese UTF-8
// (edited in another program) is walked as UTF-8. Codes are matched byte for
// byte, letter case included.
class CodeMatcher {
public:
  // The codes in the stored encoding (cp932 bytes). Empty codes and repeats
  // are dropped; the order counts only between codes of the same length.
  explicit CodeMatcher(const std::vector<std::string>& codes);

  // The code that begins first in the memo, the longer one where two begin
  // at the same place; empty when none does. Always the stored spelling.
  std::string_view CodeOf(std::string_view memo) const;

  const std::vector<std::string>& Codes() const { return codes_; }

private:
  std::vector<std::string> codes_;  // cp932
  std::vector<std::string> utf8_;   // the same codes in UTF-8, for UTF-8 memos
};

// The codes of the report: the five noise codes, then the given texts (the
// noise keys of the settings, UTF-8 as the settings record holds them)
// converted to the stored encoding.
std::vector<std::string> ReportCodes(const std::vector<std::string>& noiseKeys = {});

// The figures of one hour.
struct HourFigures {
  TObsTime Start = 0;       // the hour's first minute
  CalendarFields When;      // its date and hour (Minute 0)
  std::int64_t Echo = 0;
  std::int64_t LongEcho = 0;
  std::int64_t Other = 0;
  std::int64_t Minutes = 0;
  std::int64_t Rate = -1;   // echoes per hour, or -1 without a rate
  std::string Code;         // without a rate: the code (stored encoding) or "-"
  int Records = 0;          // records counted in the hour

  bool HasRate() const { return Rate >= 0; }
};

struct HourlyTally {
  std::vector<HourFigures> Hours;       // every hour with data, in time order
  std::vector<std::string> NoStamp;     // names left out: no time stamp
  std::vector<std::string> Unreadable;  // names left out: a count or Time no number
};

// echo x 60 / minutes rounded, a half to the even number; -1 when minutes is
// below MinRateMinutes. Both are 0 or more.
std::int64_t RoundedRate(std::int64_t echo, std::int64_t minutes);

// The value of a count or Time text: "" is 0, otherwise decimal digits of a
// value up to 999,999,999. False for anything else ("-1", " 3", "3x").
bool WholeNumber(std::string_view text, std::int64_t& value);

// The figures of the records with data, in any order of the records.
HourlyTally HourlyCounts(const RecordsInOrder& records, const CodeMatcher& codes);

}  // namespace velt
