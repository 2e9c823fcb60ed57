// The key map's rules: key codes, the key-down table, the modifier rules, the
// Ctrl counting, the character map and the noise-code rule.
#include "ui/key_map.h"

#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"

namespace velt {
namespace {

// Each row pairs a Qt key and its keypad flag with the expected keyboard code, and 0 means the key
// has no code. The keypad flag changes the code only for digits and the keypad operators: Key_5
// gives 0x35 off the keypad and 0x65 on it. Keypad Enter and the keypad arrows give the same codes
// as Return and the main arrows.
TEST(KeyCodeOf, MapsQtKeysOntoTheKeyboardCodes) {
  struct Case {
    int qtKey;
    bool keypad;
    int code;
  } cases[] = {
      {Qt::Key_Return, false, 0x0D},
      {Qt::Key_Enter, true, 0x0D},  // keypad Enter is Return
      {Qt::Key_Muhenkan, false, 0x1D},
      {Qt::Key_Hiragana_Katakana, false, 0xF2},
      {Qt::Key_Hiragana, false, 0xF2},
      {Qt::Key_Eisu_toggle, false, 0xF0},
      {Qt::Key_CapsLock, false, 0xF0},
      {Qt::Key_PageUp, false, 0x21},
      {Qt::Key_PageDown, false, 0x22},
      {Qt::Key_End, false, 0x23},
      {Qt::Key_Home, false, 0x24},
      {Qt::Key_Left, false, 0x25},
      {Qt::Key_Up, false, 0x26},
      {Qt::Key_Right, false, 0x27},
      {Qt::Key_Down, false, 0x28},
      {Qt::Key_Down, true, 0x28},  // keypad arrows with NumLock off
      {Qt::Key_Shift, false, 0x10},
      {Qt::Key_Control, false, 0x11},
      {Qt::Key_Alt, false, 0x12},
      {Qt::Key_5, false, 0x35},
      {Qt::Key_5, true, 0x65},
      {Qt::Key_Asterisk, true, 0x6A},
      {Qt::Key_Minus, true, 0x6D},
      {Qt::Key_Period, true, 0x6E},
      {Qt::Key_Slash, true, 0x6F},
      {Qt::Key_Q, false, 'Q'},
      {Qt::Key_F1, false, 0x70},
      {Qt::Key_Slash, false, 0},  // main keyboard "/" has no code here
      {Qt::Key_unknown, false, 0},
  };
  // The key is printed in hex so that a failing row can be found by its Qt key value.
  for (const Case& c : cases)
    EXPECT_EQ(KeyCodeOf(c.qtKey, c.keypad), c.code) << std::hex << c.qtKey << " keypad " << c.keypad;
}

// KeyDownModifiers merges the pressed key's own modifier into the reported flags. KeyUpModifiers
// takes the released key's modifier out of them.
TEST(KeyModifiers, AModifierKeyCountsAsDownForItsOwnPressAndUpForItsOwnRelease) {
  // Qt reports the Ctrl key's own press without the Ctrl flag on some
  // platforms and with it on others: both are exactly Ctrl.
  EXPECT_TRUE(KeyDownModifiers(Qt::Key_Control, Qt::NoModifier).ExactlyCtrl());
  // The Ctrl flag and the Ctrl key itself count once, so the set is still exactly Ctrl.
  EXPECT_TRUE(KeyDownModifiers(Qt::Key_Control, Qt::ControlModifier).ExactlyCtrl());
  // Pressing Ctrl while Shift is already held adds Ctrl to Shift, so the set becomes Shift+Ctrl.
  EXPECT_TRUE(KeyDownModifiers(Qt::Key_Control, Qt::ShiftModifier).ExactlyShiftCtrl());
  EXPECT_TRUE(KeyDownModifiers(Qt::Key_Shift, Qt::ControlModifier).ExactlyShiftCtrl());
  EXPECT_TRUE(KeyDownModifiers(Qt::Key_Shift, Qt::NoModifier).ExactlyShift());
  // An "Exactly" test fails as soon as any other modifier such as Alt is also held.
  EXPECT_FALSE(KeyDownModifiers(Qt::Key_Shift, Qt::AltModifier).ExactlyShift());
  EXPECT_FALSE(KeyDownModifiers(Qt::Key_Control, Qt::AltModifier).ExactlyCtrl());
  // The keypad flag is no modifier of this system.
  EXPECT_TRUE(KeyDownModifiers(Qt::Key_Down, Qt::ControlModifier | Qt::KeypadModifier).ExactlyCtrl());
  // A key that is no modifier, pressed with no flags, gives the default-constructed, empty
  // modifier set.
  EXPECT_EQ(KeyDownModifiers(Qt::Key_A, Qt::NoModifier), KeyModifiers{});

  // Releasing Shift (reported with its flag on X11) leaves Shift up; another
  // key's release keeps what is held.
  EXPECT_FALSE(KeyUpModifiers(Qt::Key_Shift, Qt::ShiftModifier).shift);
  // Releasing Ctrl while both flags are set clears only Ctrl, so exactly Shift remains.
  EXPECT_TRUE(KeyUpModifiers(Qt::Key_Control, Qt::ShiftModifier | Qt::ControlModifier).ExactlyShift());
  EXPECT_TRUE(KeyUpModifiers(Qt::Key_Left, Qt::ShiftModifier).shift);
}

// Each row gives a key code, the focused field, whether Shift is held and whether the left button
// is down. The expected KeyDown pairs an action with a flag. The row names tie a true flag to the
// focused widget not acting on the key as well, as with PageDown in the list.
TEST(KeyDownAction, FollowsTheKeyDownTable) {
  using F = KeyFocus;
  using A = KeyAction;
  struct Case {
    const char* what;
    int code;
    KeyFocus focus;
    // When either of these is held, Alphanumeric, Up and Down give no action but keep their flag.
    // Return steps on even with Shift held, and Left and Right nudge even with Shift held.
    bool shift, left;
    KeyDown expected;
  } cases[] = {
      {"Return in a count field steps", vk::Return, F::CountField, false, false, {A::NextImage, false}},
      {"Return in Mark steps", vk::Return, F::Mark, false, false, {A::NextImage, false}},
      {"Return in the list steps", vk::Return, F::FileList, false, false, {A::NextImage, false}},
      {"Return from the memo steps", vk::Return, F::Memo, false, false, {A::NextImage, false}},
      {"Return in a spin field only leaves it", vk::Return, F::SpinField, false, false, {A::FocusEcho, false}},
      {"Return steps also with Shift held", vk::Return, F::CountField, true, false, {A::NextImage, false}},
      {"Non-convert moves on", vk::NonConvert, F::CountField, false, false, {A::NextField, false}},
      {"Hiragana moves on", vk::Hiragana, F::Mark, false, false, {A::NextField, false}},
      {"Alphanumeric steps in a count field", vk::Alphanumeric, F::CountField, false, false, {A::NextImage, true}},
      {"Alphanumeric held by Shift", vk::Alphanumeric, F::CountField, true, false, {A::None, true}},
      {"Alphanumeric held by the left button", vk::Alphanumeric, F::CountField, false, true, {A::None, true}},
      {"Alphanumeric is nothing in the list", vk::Alphanumeric, F::FileList, false, false, {A::None, false}},
      {"Alphanumeric is nothing on Mark", vk::Alphanumeric, F::Mark, false, false, {A::None, false}},
      {"PageUp searches back", vk::Prior, F::CountField, false, false, {A::PrevUnfilled, false}},
      {"PageDown searches on", vk::Next, F::Mark, false, false, {A::NextUnfilled, false}},
      {"PageDown: the list does not page as well", vk::Next, F::FileList, false, false, {A::NextUnfilled, true}},
      {"PageUp: the spin field does not step", vk::Prior, F::SpinField, false, false, {A::PrevUnfilled, true}},
      {"End: next marked", vk::End, F::CountField, false, false, {A::NextMarked, true}},
      {"Home: previous marked", vk::Home, F::FileList, false, false, {A::PrevMarked, true}},
      {"Left nudges", vk::Left, F::CountField, true, false, {A::NudgeLeft, true}},
      {"Right nudges", vk::Right, F::SpinField, false, false, {A::NudgeRight, true}},
      {"Up steps back", vk::Up, F::CountField, false, false, {A::PrevImage, true}},
      {"Up in the list steps once", vk::Up, F::FileList, false, false, {A::PrevImage, true}},
      {"Up held by Shift", vk::Up, F::FileList, true, false, {A::None, true}},
      {"Down steps on", vk::Down, F::SpinField, false, false, {A::NextImage, true}},
      {"Down held by Shift", vk::Down, F::CountField, true, false, {A::None, true}},
      {"Down held by the left button", vk::Down, F::Mark, false, true, {A::None, true}},
      {"a letter has no key-down action", 'A', F::CountField, false, false, {A::None, false}},
      {"Ctrl alone has no action of its own", vk::Control, F::CountField, false, false, {A::None, false}},
  };
  // The row's description labels any failure.
  for (const Case& c : cases) EXPECT_EQ(KeyDownAction(c.code, c.focus, c.shift, c.left), c.expected) << c.what;
}

// The three results are computed separately. Ctrl counts only in a count field. Shift draws the
// start line from any focus, but only while the line is not already shown. Any extra modifier
// cancels every rule.
TEST(ModifierRulesFor, ExactModifierSetsOnly) {
  // The members are in the order shift, ctrl, alt, as the constant named shift shows with {true,
  // false, false}.
  const KeyModifiers none{}, ctrl{false, true, false}, shiftCtrl{true, true, false}, shift{true, false, false},
      ctrlAlt{false, true, true}, shiftAlt{true, false, true};
  struct Case {
    const char* what;
    KeyModifiers mods;
    KeyFocus focus;
    // This is the input that turns Shift's start-line rule off when the line is already drawn.
    bool startLineShown;
    bool increment, decrement, startLine;
  } cases[] = {
      {"Ctrl counts up in a count field", ctrl, KeyFocus::CountField, false, true, false, false},
      {"Shift+Ctrl counts down", shiftCtrl, KeyFocus::CountField, false, false, true, false},
      {"Ctrl+Alt is not exactly Ctrl", ctrlAlt, KeyFocus::CountField, false, false, false, false},
      {"Ctrl on Mark changes nothing", ctrl, KeyFocus::Mark, false, false, false, false},
      {"Ctrl in the list changes nothing", ctrl, KeyFocus::FileList, false, false, false, false},
      {"Shift+Ctrl in a spin field changes nothing", shiftCtrl, KeyFocus::SpinField, false, false, false, false},
      {"Shift draws the start line", shift, KeyFocus::CountField, false, false, false, true},
      {"Shift draws it from the list too", shift, KeyFocus::FileList, false, false, false, true},
      {"Shift with the line shown", shift, KeyFocus::CountField, true, false, false, false},
      {"Shift+Alt is not exactly Shift", shiftAlt, KeyFocus::CountField, false, false, false, false},
      {"no modifiers", none, KeyFocus::CountField, false, false, false, false},
  };
  for (const Case& c : cases) {
    const ModifierRules r = ModifierRulesFor(c.mods, c.focus, c.startLineShown);
    EXPECT_EQ(r.increment, c.increment) << c.what;
    EXPECT_EQ(r.decrement, c.decrement) << c.what;
    EXPECT_EQ(r.startLine, c.startLine) << c.what;
  }
}

// The text gets a "0" in front before it is parsed, so empty text counts as 0 and leading zeros
// drop out: "007" steps to "8" and "6". Decrementing stops at 0, so "0" and "1" both go to "0".
// Incrementing stops at 2147483647 instead of overflowing.
TEST(CtrlCounting, IncrementsAndDecrementsTheValueWithTheZeroPrefix) {
  struct Case {
    std::string text, up, down;
  } cases[] = {
      {"", "1", "0"},     {"0", "1", "0"},   {"1", "2", "0"},
      {"12", "13", "11"}, {"007", "8", "6"}, {"2147483647", "2147483647", "2147483646"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IncrementedCount(c.text), c.up) << c.text;
    EXPECT_EQ(DecrementedCount(c.text), c.down) << c.text;
  }
}

// Increment and decrement are both expected to reject the same texts.
TEST(CtrlCounting, ATextThatIsNoIntegerRaisesTheParsersError) {
  // "0" is put in front, so a sign or a blank makes the text no integer.
  for (const char* text : {"abc", "-1", "+1", " 1", "1.5", "99999999999"}) {
    // Only the increment's exact message is checked. It quotes the prefixed text, so "abc" appears
    // as '0abc'. "99999999999" fails because the prefixed value is larger than an int can hold.
    try {
      IncrementedCount(text);
      ADD_FAILURE() << text << " was counted";
    } catch (const VeltError& e) {
      EXPECT_EQ(std::string(e.what()), "'0" + std::string(text) + "' は整数ではありません");
    }
    // For decrement only the error type is checked.
    EXPECT_THROW(DecrementedCount(text), VeltError) << text;
  }
}

// Letters are upper-cased before the lookup, so 'i' and 'I' both give IF. '/', '*' and '-' select
// noise codes by the numbers 1 to 3 with no text, while letters give number 0 and a two-letter
// code. Keys with no command map to a default-constructed CharCommand.
TEST(CharCommandOf, UpperCasesAndSelectsTheCommand) {
  using A = CharAction;
  struct Case {
    char32_t typed;
    CharCommand expected;
  } cases[] = {
      {U' ', {A::ToggleMark}},
      {U'/', {A::InsertNoiseCode, 1}},
      {U'*', {A::InsertNoiseCode, 2}},
      {U'-', {A::InsertNoiseCode, 3}},
      {U'i', {A::InsertNoiseCode, 0, "IF"}},
      {U'E', {A::InsertNoiseCode, 0, "ES"}},
      {U's', {A::InsertNoiseCode, 0, "NS"}},
      {U'c', {A::InsertNoiseCode, 0, "CW"}},
      {U'D', {A::InsertNoiseCode, 0, "DW"}},
      {U'+', {A::PrevImage}},
      {U'b', {A::PrevImage}},
      {U'n', {A::NextImage}},
      {U'.', {A::NextField}},
      {U'r', {A::RebuildStrips}},
      {U'u', {A::FillFields}},
      {U'k', {A::ResetRecord}},
      {U'z', {A::Zero}},
      {U'g', {A::ShowGraph}},
      {U'v', {A::ShowEchoData}},
      {U'q', {A::Close}},
      {U'x', {A::SaveAndExit}},
      {U'7', {}},
      {U'a', {}},
      {U'\b', {}},
      {U'\r', {}},
      {U'ｑ', {}},  // a full-width letter is no command
  };
  // The character is printed in hex, because control and full-width characters do not print
  // readably.
  for (const Case& c : cases) EXPECT_EQ(CharCommandOf(c.typed), c.expected) << std::hex << uint32_t(c.typed);
}

// A false result lets the character through to the field. Only the ASCII digits and backspace get
// through; the full-width digit and control characters such as \x16 are held back.
TEST(CharConsumed, OnlyDigitsAndBackspaceReachTheField) {
  for (char32_t c = U'0'; c <= U'9'; ++c) EXPECT_FALSE(CharConsumed(c));
  EXPECT_FALSE(CharConsumed(U'\b'));
  for (char32_t c : {U'a', U'A', U'+', U'-', U'.', U' ', U'\r', U'\x16', U'１'}) EXPECT_TRUE(CharConsumed(c));
}

// The five texts appear in the order Echo, Long Echo, Other Data, minutes, Memo. The code always
// replaces the memo, and an empty Echo becomes "0". A mode of {false, ...} compares the minutes
// text exactly: "10", and also "5" in mode 2, becomes "0". A mode of {true, ...} turns "0" into
// "10", or into "5" in mode 2. Any other text, empty text and "010" stay as they are.
TEST(InsertNoiseCode, ReplacesTheMemoAndMarksTheSlotNotObserved) {
  struct Case {
    const char* what;
    // An empty mode {} behaves like {false, 0}, as the row with minutes "10" shows.
    EntryMode mode;
    EntryTexts before;
    std::string code;
    EntryTexts after;
  } cases[] = {
      {"empty Echo becomes 0", {}, {"", "", "", "", ""}, "IF", {"0", "", "", "", "IF"}},
      {"Echo 3 stays", {}, {"3", "", "", "7", ""}, "ES", {"3", "", "", "7", "ES"}},
      {"the memo is replaced, not appended", {}, {"0", "", "", "", "IF"}, "ES", {"0", "", "", "", "ES"}},
      {"a free memo is replaced too", {}, {"2", "1", "", "10", "雷 多い"}, "CW", {"2", "1", "", "0", "CW"}},
      {"an empty code empties the memo", {}, {"1", "", "", "5", "NS"}, "", {"1", "", "", "5", ""}},
      {"observed minutes: 10 becomes 0", {false, 0}, {"", "", "", "10", ""}, "NS", {"0", "", "", "0", "NS"}},
      {"observed minutes: 7 stays", {false, 0}, {"", "", "", "7", ""}, "NS", {"0", "", "", "7", "NS"}},
      {"observed minutes: 5 stays outside 5min", {false, 0}, {"", "", "", "5", ""}, "NS", {"0", "", "", "5", "NS"}},
      {"observed minutes, 5min: 5 becomes 0", {false, 2}, {"", "", "", "5", ""}, "NS", {"0", "", "", "0", "NS"}},
      {"observed minutes, 5min: 10 becomes 0", {false, 2}, {"", "", "", "10", ""}, "NS", {"0", "", "", "0", "NS"}},
      {"observed minutes: empty stays", {false, 0}, {"", "", "", "", ""}, "NS", {"0", "", "", "", "NS"}},
      {"observed minutes: 010 is not 10", {false, 0}, {"", "", "", "010", ""}, "NS", {"0", "", "", "010", "NS"}},
      {"missing minutes: 0 becomes 10", {true, 0}, {"", "", "", "0", ""}, "IF", {"0", "", "", "10", "IF"}},
      {"missing minutes, 5min: 0 becomes 5", {true, 2}, {"", "", "", "0", ""}, "IF", {"0", "", "", "5", "IF"}},
      {"missing minutes, tac: 0 becomes 10", {true, 1}, {"", "", "", "0", ""}, "IF", {"0", "", "", "10", "IF"}},
      {"missing minutes: 3 stays", {true, 0}, {"4", "", "", "3", ""}, "IF", {"4", "", "", "3", "IF"}},
      {"missing minutes: 10 stays", {true, 0}, {"", "", "", "10", ""}, "IF", {"0", "", "", "10", "IF"}},
      {"missing minutes: empty stays", {true, 0}, {"", "", "", "", ""}, "IF", {"0", "", "", "", "IF"}},
      {"Long Echo and Other Data untouched", {}, {"", "2", "1", "", ""}, "DW", {"0", "2", "1", "", "DW"}},
  };
  // The fields are copied so that each row starts from its own before-state.
  for (const Case& c : cases) {
    EntryTexts fields = c.before;
    InsertNoiseCode(fields, c.code, c.mode);
    EXPECT_EQ(fields, c.after) << c.what;
  }
}

// In the normal layout the order is Echo, Long Echo, Other Data, Time, Memo, and Memo wraps round
// to Echo. The tac layout puts Time right after Echo. A disabled Other Data is skipped. With no
// current field the move goes to Echo.
TEST(NextEntryField, MovesInTheTabOrderOfTheModeAndSkipsADisabledOtherField) {
  using E = EntryField;
  // The first argument chooses the layout, and these rows use 0 for normal and 1 for tac.
  const FieldLayout normal = LayoutFor(0, false, FieldLayout{});
  const FieldLayout tac = LayoutFor(1, false, FieldLayout{});
  struct Case {
    const char* what;
    const FieldLayout* layout;
    // An empty optional stands for focus on Mark or the file list, where no entry field is
    // current.
    std::optional<EntryField> from;
    bool otherEnabled;
    EntryField to;
  } cases[] = {
      {"Echo to Long Echo", &normal, E::Echo, true, E::Long},
      {"Long Echo to Other Data", &normal, E::Long, true, E::Other},
      {"Long Echo skips a disabled Other Data", &normal, E::Long, false, E::Time},
      {"Time to Memo", &normal, E::Time, false, E::Memo},
      {"Memo wraps to Echo", &normal, E::Memo, true, E::Echo},
      {"tac: Echo to Time", &tac, E::Echo, true, E::Time},
      {"tac: Time to Long Echo", &tac, E::Time, true, E::Long},
      {"tac: Long Echo to Other Data", &tac, E::Long, true, E::Other},
      {"tac: Long Echo skips to Memo", &tac, E::Long, false, E::Memo},
      {"from Mark or the list: Echo", &normal, std::nullopt, true, E::Echo},
  };
  // A row's optional is passed as a pointer to its value, or as nullptr when the optional is
  // empty.
  for (const Case& c : cases)
    EXPECT_EQ(NextEntryField(*c.layout, c.from ? &*c.from : nullptr, c.otherEnabled), c.to) << c.what;
}

}  // namespace
}  // namespace velt
