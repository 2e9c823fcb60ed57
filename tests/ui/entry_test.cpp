/*
 * Checks the entry rules without the form: CheckEntry's input-error decision and the normalised
 * texts it stores, its error for texts that are not integers, TimeToShow's mapping from a stored
 * time back to the shown one, and LayoutFor's order, positions and labels. Cases named "missing"
 * use EntryMode {true, 0}, and the "5min" case uses {false, 2}.
 */
#include "ui/entry.h"

#include <gtest/gtest.h>

#include "core/errors.h"

namespace velt {
namespace {

// One CheckEntry case. stored is compared only when inputError is false, so error cases leave it
// empty.
struct CommitCase {
  const char* what;
  EntryMode mode;
  EntryTexts typed;   // echo, long, other, time, memo
  bool inputError;
  EntryTexts stored;  // checked when there is no input error
};

// Errors are: long or other counts above echoes, any echo with an empty or zero time, and negative
// counts. In missing mode the stored time is 10 minus the typed one, so 3 becomes 7. Typed 10 with
// an echo becomes zero observed time and fails, as does anything above 10. The last case shows 10
// - (-2147483648) = 2147483658 computed beyond int range.
const CommitCase commitCases[] = {
    {"more long echoes than echoes", {}, {"3", "5", "", "10", ""}, true, {}},
    {"more other signals than echoes", {}, {"3", "", "4", "10", ""}, true, {}},
    {"echoes with an empty time", {}, {"2", "", "", "", ""}, true, {}},
    {"echoes with no observed time", {}, {"2", "", "", "0", ""}, true, {}},
    {"long echo without echo", {}, {"", "1", "", "10", ""}, true, {}},
    {"nothing counted, empty time", {}, {"0", "0", "", "", "IF"}, false, {"0", "0", "", "", "IF"}},
    {"leading zeros dropped", {}, {"007", "02", "", "010", "a,b"}, false, {"7", "2", "", "10", "a,b"}},
    {"equal counts are fine", {}, {"4", "4", "4", "1", ""}, false, {"4", "4", "4", "1", ""}},
    {"all empty", {}, {"", "", "", "", ""}, false, {"", "", "", "", ""}},
    {"missing 10 with an echo", {true, 0}, {"1", "", "", "10", ""}, true, {}},
    {"missing 10, nothing counted", {true, 0}, {"0", "0", "", "10", ""}, false, {"0", "0", "", "0", ""}},
    {"missing 3 is 7 observed", {true, 0}, {"5", "1", "", "3", ""}, false, {"5", "1", "", "7", ""}},
    {"missing 0 is 10 observed", {true, 0}, {"", "", "", "0", ""}, false, {"", "", "", "10", ""}},
    {"missing empty stays empty", {true, 0}, {"", "", "", "", ""}, false, {"", "", "", "", ""}},
    {"more than 10 missing", {true, 0}, {"", "", "", "12", ""}, true, {}},
    {"5min keeps the shown time", {false, 2}, {"1", "", "", "5", ""}, false, {"1", "", "", "5", ""}},
    {"a pasted negative count", {}, {"-1", "", "", "10", ""}, true, {}},
    {"huge pasted counts with no time", {}, {"2147483647", "2147483647", "", "", ""}, true, {}},
    {"missing minutes of the smallest integer", {true, 0}, {"", "", "", "-2147483648", ""}, false,
     {"", "", "", "2147483658", ""}},
};

TEST(CheckEntry, InputErrorRuleAndNormalisation) {
  for (const auto& c : commitCases) {
    const CommitCheck check = CheckEntry(c.typed, c.mode);
    EXPECT_EQ(check.inputError, c.inputError) << c.what;
    if (!c.inputError) {
      EXPECT_EQ(check.stored, c.stored) << c.what;
    }
  }
}

TEST(CheckEntry, TextsThatAreNotIntegersRaiseTheConversionError) {
  // Rejected inputs are a trailing letter, a leading space, a sign alone or doubled, a value past
  // int range and a full-width digit. The message quotes the text as typed.
  for (const char* bad : {"1a", "x", " 7", "+", "-", "+-1", "99999999999", "１"}) {
    try {
      CheckEntry({bad, "", "", "10", ""}, {});
      ADD_FAILURE() << bad;
    } catch (const VeltError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + bad + "' は整数ではありません");
    }
  }
  // In missing mode the time field is converted, so a non-integer there throws. The memo is never
  // converted.
  EXPECT_THROW(CheckEntry({"1", "", "", "ten", ""}, {true, 0}), VeltError);
  EXPECT_NO_THROW(CheckEntry({"1", "", "", "10", "not a number"}, {}));  // the memo is free text
}

TEST(TimeToShow, MissingMinutesAndFiveMinuteMode) {
  struct Case {
    const char* stored;
    EntryMode mode;
    const char* shown;
  } cases[] = {
      {"7", {}, "7"},         {"", {}, ""},          {"7", {true, 0}, "3"},  {"10", {true, 0}, "0"},
      {"", {true, 0}, ""},    {"10", {false, 2}, "5"}, {"4", {false, 2}, "4"}, {"6", {false, 2}, "1"},
      {"5", {false, 2}, "5"}, {"2", {true, 2}, "3"},   {"07", {}, "07"},
      {"-2147483648", {true, 0}, "2147483658"},
  };
  // The cases fit these rules. Missing mode shows 10 minus the stored time (7 gives 3). 5min mode
  // subtracts 5 from values above 5 (6 gives 1, 10 gives 5). {true, 2} applies both: 10 - 2 = 8,
  // then 3. Without a mode the text passes through, so "07" keeps its zero.
  for (const auto& c : cases) EXPECT_EQ(TimeToShow(c.stored, c.mode), c.shown) << c.stored;
  EXPECT_THROW(TimeToShow("x", {true, 0}), VeltError);
  EXPECT_EQ(TimeToShow("x", {}), "x");  // shown as stored when nothing converts it
}

TEST(FieldLayout, OrderPositionsAndLabelsBySpecialMode) {
  // Fields sit 24 apart from 57, and each label sits 4 below its field's top, for example Time at
  // 129 with its label at 133.
  const FieldLayout normal = LayoutFor(0, false, {});
  EXPECT_EQ(normal.FieldTop(EntryField::Echo), 57);
  EXPECT_EQ(normal.FieldTop(EntryField::Long), 81);
  EXPECT_EQ(normal.FieldTop(EntryField::Other), 105);
  EXPECT_EQ(normal.FieldTop(EntryField::Time), 129);
  EXPECT_EQ(normal.FieldTop(EntryField::Memo), 153);
  EXPECT_EQ(normal.LabelTop(EntryField::Time), 133);
  EXPECT_EQ(normal.timeLabel, "Time");

  // Special mode 1 with the flag set moves Time up to the second place and renames the long, other
  // and time labels.
  const FieldLayout tac = LayoutFor(1, true, normal);
  EXPECT_EQ(tac.FieldTop(EntryField::Time), 81);
  EXPECT_EQ(tac.FieldTop(EntryField::Long), 105);
  EXPECT_EQ(tac.FieldTop(EntryField::Other), 129);
  EXPECT_EQ(tac.longLabel, "Long Echo1");
  EXPECT_EQ(tac.otherLabel, "Long Echo2");
  EXPECT_EQ(tac.timeLabel, "NG Time");

  // Mode 3 keeps the previous order and long label but resets the time label. Mode 2 returns to
  // the normal order.
  const FieldLayout threeLines = LayoutFor(3, false, tac);  // keeps what it had
  EXPECT_EQ(threeLines.order, tac.order);
  EXPECT_EQ(threeLines.longLabel, "Long Echo1");
  EXPECT_EQ(threeLines.timeLabel, "Time");
  EXPECT_EQ(LayoutFor(2, false, tac).order, normal.order);
}

}  // namespace
}  // namespace velt
