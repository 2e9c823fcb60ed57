/*
 * Parses and checks the counts typed into the entry fields. ParseInteger is the single integer
 * reader. CheckEntry normalises each field through it and stores the time converted for
 * missing-time mode, and TimeToShow reverses that conversion when a stored value is shown.
 * LayoutFor picks the field order and labels for a special mode.
 */
#include "ui/entry.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "core/errors.h"
#include "core/messages.h"

namespace velt {

int ParseInteger(std::string_view text) {
  std::string_view digits = text;
  // Only one leading '+' is removed: "+42" gives 42, while "++42" is refused.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  int value = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value);
  // from_chars takes a leading '-' only; "+-1" and "-" are refused below.
  if (digits.empty() || ec != std::errc() || ptr != end || (text.size() > digits.size() && digits.front() == '-'))
    throw VeltError(Substitute(msg::NotAnInteger, text));
  return value;
}

int CountValue(std::string_view text) { return text.empty() ? 0 : ParseInteger(text); }

std::string TimeToShow(const std::string& obsMinutes, const EntryMode& mode) {
  std::string t = obsMinutes;
  // In 64 bits: 10 minus the smallest 32-bit value does not fit in 32.
  if (!t.empty() && mode.missingTime) t = std::to_string(10 - int64_t(CountValue(t)));
  // Special mode 2 then takes 5 off values above 5: "8" shows as "3", while "5" stays "5".
  if (mode.specialMode == 2 && CountValue(t) > 5) return std::to_string(CountValue(t) - 5);
  return t;
}

CommitCheck CheckEntry(const EntryTexts& typed, const EntryMode& mode) {
  // Non-empty fields are rewritten in canonical form, e.g. "007" or "+7" become "7"; a non-integer
  // throws.
  auto normal = [](const std::string& s) { return s.empty() ? s : std::to_string(ParseInteger(s)); };
  CommitCheck check;
  EntryTexts& s = check.stored;
  s.echo = normal(typed.echo);
  s.longEcho = normal(typed.longEcho);
  s.other = normal(typed.other);
  if (!typed.time.empty())
    s.time = mode.missingTime ? std::to_string(10 - int64_t(ParseInteger(typed.time))) : normal(typed.time);
  s.memo = typed.memo;

  // In 64 bits, so that two huge pasted counts cannot add up to a negative.
  const int64_t echo = CountValue(s.echo), longEcho = CountValue(s.longEcho), other = CountValue(s.other);
  const int64_t time = s.time.empty() ? 0 : std::stoll(s.time);
  // An error when echo is below long echo or other, when echo or long echo is positive with a zero
  // or empty time, or when any value is negative; echo 2 with long echo 3 is an error.
  check.inputError = echo < longEcho || echo < other || (time == 0 && echo + longEcho > 0) ||
                     echo < 0 || longEcho < 0 || other < 0 || time < 0;
  return check;
}

int FieldLayout::PositionOf(EntryField field) const {
  for (int i = 0; i < int(order.size()); ++i)
    if (order[i] == field) return i;
  // A field absent from the order gives position 0.
  return 0;
}

FieldLayout LayoutFor(int specialMode, bool missingTime, const FieldLayout& previous) {
  // A special mode other than 0, 1 or 2 keeps the previous order and labels; only the time label
  // is set.
  FieldLayout layout = previous;
  if (specialMode == 0 || specialMode == 2) {
    layout.order = {EntryField::Echo, EntryField::Long, EntryField::Other, EntryField::Time, EntryField::Memo};
    layout.longLabel = "Long Echo";
    layout.otherLabel = "Other Data";
  } else if (specialMode == 1) {
    layout.order = {EntryField::Echo, EntryField::Time, EntryField::Long, EntryField::Other, EntryField::Memo};
    layout.longLabel = "Long Echo1";
    layout.otherLabel = "Long Echo2";
  }
  layout.timeLabel = missingTime ? "NG Time" : "Time";
  return layout;
}

}  // namespace velt
