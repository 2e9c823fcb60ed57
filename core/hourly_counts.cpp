/*
 * Adds up the echo records into one HourFigures per clock hour. HourlyCounts first reads each
 * record's counts with WholeNumber and sets aside names with no stamp or with counts that are not
 * numbers. It then sorts the rest stably by time, so each hour forms one unbroken run. RoundedRate
 * gives each run its rate, and only an hour without a rate asks HourCode for its most frequent
 * noise code. CodeMatcher finds a memo's code, walking cp932 memos by character and UTF-8 memos by
 * character start, and always answers with its stored cp932 spelling.
 */
#include "core/hourly_counts.h"

#include <algorithm>

#include "core/cp932.h"

namespace velt {
namespace {

bool IsCp932Lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The longest code that begins at `at`, or -1.
int CodeAt(std::string_view memo, std::size_t at, const std::vector<std::string>& codes) {
  int found = -1;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const std::string& code = codes[i];
    // When two codes have the same length, the lower index wins, since only a strictly longer code
    // replaces the one already found.
    if (memo.substr(at).starts_with(code) && (found < 0 || code.size() > codes[std::size_t(found)].size()))
      found = int(i);
  }
  return found;
}

// One record's values, once they are known to be numbers.
struct Counted {
  TObsTime time;
  // Index into records, so HourCode can still read the memo after the sort.
  std::size_t record;
  std::int64_t echo, longEcho, other, minutes;
};

TObsTime HourOf(TObsTime time) {
  TObsTime hour = time / 60;
  // Rounds down to the hour: 125 gives 120, and -1 gives -60 rather than 0.
  if (time % 60 < 0) --hour;  // times before the epoch count back from it
  return hour * 60;
}

// The code of an hour without a rate: the most frequent, a tie going to the
// one seen first (the records come in time order).
std::string HourCode(const RecordsInOrder& records, const Counted* first, const Counted* last,
                     const CodeMatcher& codes) {
  std::vector<std::pair<std::string_view, int>> tally;
  for (const Counted* c = first; c != last; ++c) {
    // The views refer to the matcher's stored strings, so they stay valid for as long as this
    // local tally lives.
    const std::string_view code = codes.CodeOf(records[c->record].Memo);
    if (code.empty()) continue;
    auto it = std::find_if(tally.begin(), tally.end(), [code](const auto& t) { return t.first == code; });
    if (it == tally.end())
      tally.emplace_back(code, 1);
    else
      ++it->second;
  }
  if (tally.empty()) return std::string(NoCode);
  // max_element keeps the first of equal counts: the earliest slot's code.
  const auto best = std::max_element(tally.begin(), tally.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  return std::string(best->first);
}

}  // namespace

CodeMatcher::CodeMatcher(const std::vector<std::string>& codes) {
  for (const std::string& code : codes) {
    // Repeats are checked against the codes already kept, so codes_ and utf8_ stay aligned:
    // utf8_[i] is always codes_[i] converted.
    if (code.empty() || std::find(codes_.begin(), codes_.end(), code) != codes_.end()) continue;
    codes_.push_back(code);
    utf8_.push_back(Cp932ToUtf8(code));
  }
}

std::string_view CodeMatcher::CodeOf(std::string_view memo) const {
  if (ShownAsUtf8(memo)) {
    // Every byte of a UTF-8 character but its first is 10xxxxxx.
    for (std::size_t at = 0; at < memo.size(); ++at) {
      if ((static_cast<unsigned char>(memo[at]) & 0xC0) == 0x80) continue;
      const int found = CodeAt(memo, at, utf8_);
      // The match was made on the UTF-8 form, but the cp932 code at the same index is returned, so
      // callers always see one spelling.
      if (found >= 0) return codes_[std::size_t(found)];
    }
    return {};
  }
  for (std::size_t at = 0; at < memo.size();) {
    const int found = CodeAt(memo, at, codes_);
    if (found >= 0) return codes_[std::size_t(found)];
    // A cp932 lead byte takes its trail byte with it, so in 83 49 46 the step skips 83 49, and the
    // 46 alone cannot start IF.
    at += IsCp932Lead(static_cast<unsigned char>(memo[at])) ? 2 : 1;
  }
  return {};
}

std::vector<std::string> ReportCodes(const std::vector<std::string>& noiseKeys) {
  std::vector<std::string> codes(NoiseCodes.begin(), NoiseCodes.end());
  // The settings keys are UTF-8, so they are converted to match the stored memos; CodeMatcher
  // later drops any that are empty or repeat a code.
  for (const std::string& key : noiseKeys) codes.push_back(Utf8ToCp932(key));
  return codes;
}

std::int64_t RoundedRate(std::int64_t echo, std::int64_t minutes) {
  // This also keeps a zero minutes value out of the division.
  if (minutes < MinRateMinutes) return -1;
  const std::int64_t scaled = echo * 60;
  std::int64_t rate = scaled / minutes;
  const std::int64_t twice = 2 * (scaled % minutes);
  // Exact rounding with a half going to the even number: 5 echoes in 40 minutes is 300 / 40 = 7
  // remainder 20; twice 20 equals 40 and 7 is odd, so 8. 3 in 40 is 4 remainder 20, and 4 is even,
  // so it stays 4.
  if (twice > minutes || (twice == minutes && rate % 2 == 1)) ++rate;
  return rate;
}

bool WholeNumber(std::string_view text, std::int64_t& value) {
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // The limit is checked after each digit, so a long digit string stops before the int64 could
    // overflow; leading zeros are accepted, so 007 is 7.
    if (value > 999'999'999) return false;
  }
  return true;
}

HourlyTally HourlyCounts(const RecordsInOrder& records, const CodeMatcher& codes) {
  HourlyTally tally;
  std::vector<Counted> counted;
  counted.reserve(records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const TEData0& r = records[i];
    // Records without data are neither counted nor listed as left out.
    if (!r.HasData()) continue;
    if (r.ObsTime == NoStampTime) {
      tally.NoStamp.push_back(r.FileName);
      continue;
    }
    Counted c{r.ObsTime, i, 0, 0, 0, 0};
    if (!WholeNumber(r.EchoCount, c.echo) || !WholeNumber(r.LongEchoCount, c.longEcho) ||
        !WholeNumber(r.OtherCount, c.other) || !WholeNumber(r.ObsMinutes, c.minutes)) {
      tally.Unreadable.push_back(r.FileName);
      continue;
    }
    counted.push_back(c);
  }
  // Time order; records of one slot stay in table order.
  std::stable_sort(counted.begin(), counted.end(), [](const Counted& a, const Counted& b) { return a.time < b.time; });

  for (std::size_t begin = 0; begin < counted.size();) {
    HourFigures hour;
    hour.Start = HourOf(counted[begin].time);
    std::size_t end = begin;
    // After the sort an hour's records sit side by side: times 600, 610 and 670 make hour 600 with
    // two records and hour 660 with one.
    for (; end < counted.size() && HourOf(counted[end].time) == hour.Start; ++end) {
      const Counted& c = counted[end];
      hour.Echo += c.echo;
      hour.LongEcho += c.longEcho;
      hour.Other += c.other;
      hour.Minutes += c.minutes;
      ++hour.Records;
    }
    hour.When = CalendarOf(hour.Start);
    hour.Rate = RoundedRate(hour.Echo, hour.Minutes);
    // The range is the hour's run, earliest first, which is what gives HourCode its tie rule.
    if (!hour.HasRate()) hour.Code = HourCode(records, &counted[begin], counted.data() + end, codes);
    tally.Hours.push_back(std::move(hour));
    begin = end;
  }
  return tally;
}

}  // namespace velt
