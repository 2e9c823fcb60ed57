/*
 * Translates Qt key events into the viewer's virtual key codes and modifier flags. It also decides
 * what a key press or a typed character does in the entry form: navigation, noise codes, count
 * steps and the choice of the next field. KeyCodeOf is applied first, and its code feeds
 * KeyDownAction. The modifier flags from KeyDownModifiers or KeyUpModifiers feed ModifierRulesFor.
 * CharCommandOf and CharConsumed handle the typed text of the same event. All functions are pure
 * and keep no state between calls.
 */
#include "ui/key_map.h"

#include <climits>
#include <string>

namespace velt {

int KeyCodeOf(int qtKey, bool keypad) {
  if (keypad) {
    // Keypad digits get their own codes: the keypad's 7 gives vk::Numpad0 + 7.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return vk::Numpad0 + (qtKey - Qt::Key_0);
    switch (qtKey) {
      case Qt::Key_Asterisk: return vk::Multiply;
      case Qt::Key_Plus: return vk::Add;
      case Qt::Key_Minus: return vk::Subtract;
      case Qt::Key_Period:
      // The keypad's decimal key is taken as Decimal whether it types a period or a comma.
      case Qt::Key_Comma: return vk::Decimal;
      case Qt::Key_Slash: return vk::Divide;
      default: break;  // Enter, the arrows and Home ... are the same keys
    }
  }
  // Digits and letters have their ASCII codes in both numberings.
  if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return qtKey;
  // Function keys are numbered from F1 on both sides, so F5 gives vk::F1 + 4.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return vk::F1 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace: return vk::Back;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return vk::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Return;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt: return vk::Menu;
    case Qt::Key_Pause: return vk::Pause;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Henkan: return vk::Convert;
    case Qt::Key_Muhenkan: return vk::NonConvert;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_PageUp: return vk::Prior;
    case Qt::Key_PageDown: return vk::Next;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Insert: return vk::Insert;
    case Qt::Key_Delete: return vk::Delete;
    // The Japanese keyboard's mode keys. CapsLock shares the Alphanumeric
    // key's code: on the Japanese keyboard they are one key.
    case Qt::Key_Eisu_toggle:
    case Qt::Key_CapsLock: return vk::Alphanumeric;
    case Qt::Key_Katakana: return vk::Katakana;
    case Qt::Key_Hiragana:
    case Qt::Key_Hiragana_Katakana: return vk::Hiragana;
    case Qt::Key_Zenkaku_Hankaku: return vk::ZenkakuHankaku;
    // 0 means the key has no code here.
    default: return 0;
  }
}

namespace {

KeyModifiers FromQt(Qt::KeyboardModifiers modifiers) {
  return {modifiers.testFlag(Qt::ShiftModifier), modifiers.testFlag(Qt::ControlModifier),
          modifiers.testFlag(Qt::AltModifier)};
}

// Sets the flag of the modifier that the key itself is, if it is one.
void Own(int qtKey, bool down, KeyModifiers& m) {
  switch (qtKey) {
    case Qt::Key_Shift: m.shift = down; break;
    case Qt::Key_Control: m.ctrl = down; break;
    case Qt::Key_Alt: m.alt = down; break;
    default: break;
  }
}

}  // namespace

KeyModifiers KeyDownModifiers(int qtKey, Qt::KeyboardModifiers modifiers) {
  KeyModifiers m = FromQt(modifiers);
  // The key's own flag is set directly from whether it is going down or up. This keeps the result
  // the same whether or not the reported modifiers already include that key.
  Own(qtKey, true, m);
  return m;
}

KeyModifiers KeyUpModifiers(int qtKey, Qt::KeyboardModifiers modifiers) {
  KeyModifiers m = FromQt(modifiers);
  Own(qtKey, false, m);
  return m;
}

KeyDown KeyDownAction(int keyCode, KeyFocus focus, bool shiftHeld, bool leftHeld) {
  // Stepping to another image is blocked while Shift or the left button is held. Those keys still
  // return true in the second member but with no action.
  const bool stepAllowed = !shiftHeld && !leftHeld;
  // Page Up and Page Down act on every focus, but the second member is true only in the file list
  // and the spin field.
  const bool pagingControl = focus == KeyFocus::FileList || focus == KeyFocus::SpinField;
  switch (keyCode) {
    case vk::Return:
      if (focus == KeyFocus::SpinField) return {KeyAction::FocusEcho, false};
      return {KeyAction::NextImage, false};
    case vk::NonConvert:
    case vk::Hiragana: return {KeyAction::NextField, false};
    case vk::Alphanumeric:
      // The Alphanumeric key acts only in the count field; elsewhere it yields the empty result,
      // as unknown keys do.
      if (focus != KeyFocus::CountField) return {};
      return {stepAllowed ? KeyAction::NextImage : KeyAction::None, true};
    case vk::Prior: return {KeyAction::PrevUnfilled, pagingControl};
    case vk::Next: return {KeyAction::NextUnfilled, pagingControl};
    case vk::End: return {KeyAction::NextMarked, true};
    case vk::Home: return {KeyAction::PrevMarked, true};
    case vk::Left: return {KeyAction::NudgeLeft, true};
    case vk::Right: return {KeyAction::NudgeRight, true};
    case vk::Up: return {stepAllowed ? KeyAction::PrevImage : KeyAction::None, true};
    case vk::Down: return {stepAllowed ? KeyAction::NextImage : KeyAction::None, true};
    default: return {};
  }
}

ModifierRules ModifierRulesFor(const KeyModifiers& modifiers, KeyFocus focus, bool startLineShown) {
  ModifierRules rules;
  const bool countField = focus == KeyFocus::CountField;
  // Each rule needs its exact combination: Ctrl+Shift does not also count as Ctrl, so increment
  // and decrement cannot both be set.
  rules.increment = modifiers.ExactlyCtrl() && countField;
  rules.decrement = modifiers.ExactlyShiftCtrl() && countField;
  rules.startLine = modifiers.ExactlyShift() && !startLineShown;
  return rules;
}

namespace {

// The value of "0" followed by the text: the empty text is 0, a sign or a
// blank makes it no integer.
int PrefixedValue(std::string_view text) {
  std::string prefixed = "0";
  prefixed += text;
  return ParseInteger(prefixed);
}

}  // namespace

std::string IncrementedCount(std::string_view text) {
  const int v = PrefixedValue(text);
  // The count stops at INT_MAX instead of overflowing: "41" gives "42".
  return std::to_string(v == INT_MAX ? v : v + 1);
}

std::string DecrementedCount(std::string_view text) {
  const int v = PrefixedValue(text) - 1;
  // The count never goes below 0: "3" gives "2", and "0" or the empty text give "0".
  return std::to_string(v > 0 ? v : 0);
}

CharCommand CharCommandOf(char32_t typed) {
  // Only ASCII lower-case letters are folded to upper case, so "e" and "E" give the same command.
  const char32_t c = (typed >= U'a' && typed <= U'z') ? typed - U'a' + U'A' : typed;
  using A = CharAction;
  switch (c) {
    case U' ': return {A::ToggleMark};
    case U'/': return {A::InsertNoiseCode, 1};
    case U'*': return {A::InsertNoiseCode, 2};
    case U'-': return {A::InsertNoiseCode, 3};
    case U'I': return {A::InsertNoiseCode, 0, "IF"};
    case U'E': return {A::InsertNoiseCode, 0, "ES"};
    case U'S': return {A::InsertNoiseCode, 0, "NS"};
    case U'C': return {A::InsertNoiseCode, 0, "CW"};
    case U'D': return {A::InsertNoiseCode, 0, "DW"};
    case U'+':
    // "+" and "B" both go to the previous image.
    case U'B': return {A::PrevImage};
    case U'N': return {A::NextImage};
    case U'.': return {A::NextField};
    case U'R': return {A::RebuildStrips};
    case U'U': return {A::FillFields};
    case U'K': return {A::ResetRecord};
    case U'Z': return {A::Zero};
    case U'G': return {A::ShowGraph};
    case U'V': return {A::ShowEchoData};
    case U'Q': return {A::Close};
    case U'X': return {A::SaveAndExit};
    default: return {};
  }
}

// Digits and backspace are left to the field; every other character is taken as consumed.
bool CharConsumed(char32_t typed) { return !((typed >= U'0' && typed <= U'9') || typed == U'\b'); }

void InsertNoiseCode(EntryTexts& fields, std::string_view code, const EntryMode& mode) {
  fields.memo = code;
  if (fields.echo.empty()) fields.echo = std::string("0");  // not = "0": GCC 12 warns wrongly at -O3 (-Wrestrict)
  // The time is adjusted only when it holds the default value: "0" is raised to 10, or 5 in
  // special mode 2, when time is missing. Otherwise 10, and 5 in mode 2, is cleared to 0.
  const bool fiveMin = mode.specialMode == 2;
  if (mode.missingTime) {
    if (fields.time == "0") fields.time = fiveMin ? "5" : "10";
  } else {
    if (fields.time == "10") fields.time = "0";
    if (fiveMin && fields.time == "5") fields.time = "0";
  }
}

EntryField NextEntryField(const FieldLayout& layout, const EntryField* current, bool otherEnabled) {
  const int n = int(layout.order.size());
  int at = -1;
  // With no current field, at is -1, so the first step lands on order[0].
  if (current) at = layout.PositionOf(*current);
  for (int step = 1; step <= n; ++step) {
    // Adding n keeps the index non-negative before the modulo. With n = 4 and at = 3, step 1 gives
    // index 0, wrapping to the start.
    const EntryField f = layout.order[size_t((at + step + n) % n)];
    // Other is skipped while disabled; the loop tries each position once.
    if (f == EntryField::Other && !otherEnabled) continue;
    return f;
  }
  // Reached only when every position was skipped, for example when Other is the only field.
  return layout.order[0];
}

}  // namespace velt
