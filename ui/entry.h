#pragma once
// The rules of the entry panel: how the record's texts are shown in the entry
// fields and how typed texts are checked and normalised before they are
// stored. Plain functions; TForm1 moves the texts between them and its fields.
//
// Time is kept in the record as observed minutes of the 10-minute slot. With
// MissingTime set the field shows and takes the missing minutes (10 minus the
// observed ones); in "5min" mode a stored value above 5 is shown less 5.

#include <array>
#include <string>
#include <string_view>

namespace velt {

// The texts of the five entry fields, or of a record's five values.
struct EntryTexts {
  std::string echo;
  std::string longEcho;
  std::string other;
  std::string time;
  std::string memo;
  friend bool operator==(const EntryTexts&, const EntryTexts&) = default;
};

struct EntryMode {
  bool missingTime = false;
  int specialMode = 0;  // 1 "tac", 2 "5min", 3 "3lines"
};

// The integer value of a text: an optional sign and decimal digits within
// 32 bits. Anything else raises VeltError "'<text>' は整数ではありません".
int ParseInteger(std::string_view text);

// N(s): the value of a count or time text, the empty text counting as 0.
int CountValue(std::string_view text);

// What the Time field shows for the stored observed minutes.
std::string TimeToShow(const std::string& obsMinutes, const EntryMode& mode);

struct CommitCheck {
  bool inputError = false;  // nothing may be stored
  EntryTexts stored;        // the normalised texts to store
};

// Normalises the typed texts ("007" becomes "7"; Time converted back to
// observed minutes) and applies the input-error rule: no more long echoes or
// other signals than echoes, no echoes in a slot without observed time, and
// no negative count or time. Raises VeltError for a text that is not an
// integer.
CommitCheck CheckEntry(const EntryTexts& typed, const EntryMode& mode);

// The entry fields in the order of the entry panel's tab positions.
enum class EntryField { Echo, Long, Other, Time, Memo };

struct FieldLayout {
  std::array<EntryField, 5> order{EntryField::Echo, EntryField::Long, EntryField::Other,
                                  EntryField::Time, EntryField::Memo};
  std::string_view longLabel = "Long Echo";
  std::string_view otherLabel = "Other Data";
  std::string_view timeLabel = "Time";

  int PositionOf(EntryField field) const;
  // Fields stand 24 pixels apart from the top of the Echo field (57); a
  // label stands 4 pixels below the top of its field.
  int FieldTop(EntryField field) const { return 57 + 24 * PositionOf(field); }
  int LabelTop(EntryField field) const { return FieldTop(field) + 4; }
};

// The layout for the settings: "tac" puts Time under Echo and renames the
// long-echo fields; "3lines" keeps the order and labels it had before.
FieldLayout LayoutFor(int specialMode, bool missingTime, const FieldLayout& previous);

}  // namespace velt
