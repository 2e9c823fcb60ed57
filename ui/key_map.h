#pragma once
// The key map of the main window: the whole tally is typed, mostly on the
// numeric keypad. Plain rules over key codes, characters and texts; TForm1's
// key handlers (KeyDownS, KeyPressS, KeyUpS, EchoMemoKeyPress) look up what a
// key does here and carry it out on the controls.
//
// Key codes are the virtual-key numbers the observers' keyboards report
// (Return 0x0D, PageUp 0x21 ...); KeyCodeOf maps Qt's keys onto them, so that
// the keypad's Enter is Return and the Japanese keyboard's Non-convert,
// Hiragana and Alphanumeric keys have their codes.

#include <Qt>
#include <string>
#include <string_view>

#include "ui/entry.h"

namespace velt {

namespace vk {
inline constexpr int Back = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Return = 0x0D;
inline constexpr int Shift = 0x10;
inline constexpr int Control = 0x11;
inline constexpr int Menu = 0x12;  // Alt
inline constexpr int Pause = 0x13;
inline constexpr int Escape = 0x1B;
inline constexpr int Convert = 0x1C;     // 変換
inline constexpr int NonConvert = 0x1D;  // 無変換
inline constexpr int Space = 0x20;
inline constexpr int Prior = 0x21;  // PageUp
inline constexpr int Next = 0x22;   // PageDown
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
inline constexpr int Numpad0 = 0x60;  // keypad digits 0x60-0x69
inline constexpr int Multiply = 0x6A;
inline constexpr int Add = 0x6B;
inline constexpr int Subtract = 0x6D;
inline constexpr int Decimal = 0x6E;
inline constexpr int Divide = 0x6F;
inline constexpr int F1 = 0x70;  // F1-F24 0x70-0x87
inline constexpr int Alphanumeric = 0xF0;  // 英数, CapsLock
inline constexpr int Katakana = 0xF1;
inline constexpr int Hiragana = 0xF2;      // カタカナ/ひらがな
inline constexpr int ZenkakuHankaku = 0xF3;
}  // namespace vk

// The key code of a Qt key; `keypad` tells a keypad key from the main
// keyboard's (keypad digits and operators have codes of their own). Keys
// without a code of this system give 0.
int KeyCodeOf(int qtKey, bool keypad = false);

// The modifier state {Shift, Ctrl, Alt} of a key event.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  bool ExactlyCtrl() const { return ctrl && !shift && !alt; }
  bool ExactlyShiftCtrl() const { return shift && ctrl && !alt; }
  bool ExactlyShift() const { return shift && !ctrl && !alt; }
  friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

// The modifier state of a key-down or a key-up. Qt may report a modifier
// key's own press without its flag and its own release with it; a modifier
// counts as down for its own key-down and as up for its own key-up, so that
// pressing Ctrl alone is "exactly Ctrl" and releasing Shift leaves Shift up.
KeyModifiers KeyDownModifiers(int qtKey, Qt::KeyboardModifiers modifiers);
KeyModifiers KeyUpModifiers(int qtKey, Qt::KeyboardModifiers modifiers);

// The control that has the focus, as the key map tells them apart.
enum class KeyFocus {
  CountField,  // EchoEcho, EchoLong, EchoOthe, EchoTime
  Mark,
  FileList,
  SpinField,   // SpinEMax, SpinEMin
  Memo,        // EchoMemo: only Return reaches the key-down map
};

enum class KeyAction {
  None,
  FocusEcho,     // leave the spin field for EchoEcho
  NextImage,
  PrevImage,
  NextField,     // field movement
  PrevUnfilled,  // commit, then the previous image without data
  NextUnfilled,  // commit, then the first image without data from here on
  PrevMarked,
  NextMarked,
  NudgeLeft,
  NudgeRight,
};

struct KeyDown {
  KeyAction action = KeyAction::None;
  bool consumed = false;  // the focused control does not see the key
  friend bool operator==(const KeyDown&, const KeyDown&) = default;
};

// What a key-down does in the focused control. shiftHeld and leftHeld hold
// the image while a long echo is measured: Up, Down and the Alphanumeric key
// then do nothing but are still consumed.
//
// PageUp and PageDown are consumed in the file list and the spin fields: the
// search has already shown its image, and the list's own page movement (or
// the spin field's page step, after the field was left) would then show or
// set something else.
KeyDown KeyDownAction(int keyCode, KeyFocus focus, bool shiftHeld, bool leftHeld);

// The modifier rules that run after every key-down in the key map's
// controls, whatever the key.
struct ModifierRules {
  bool increment = false;  // exactly Ctrl in a count field
  bool decrement = false;  // exactly Shift+Ctrl in a count field
  bool startLine = false;  // exactly Shift with no start line shown
};
ModifierRules ModifierRulesFor(const KeyModifiers& modifiers, KeyFocus focus, bool startLineShown);

// Ctrl and Shift+Ctrl on a count field: the value of "0" followed by the
// text, plus or minus one, never below 0 and never past the largest integer.
// A text that is not an integer (only pasting gets one there) raises the
// integer parser's VeltError.
std::string IncrementedCount(std::string_view text);
std::string DecrementedCount(std::string_view text);

enum class CharAction {
  None,
  ToggleMark,
  InsertNoiseCode,
  PrevImage,
  NextImage,
  NextField,
  RebuildStrips,
  FillFields,   // "U": drop what was typed
  ResetRecord,  // "K": clear the record, then refill
  Zero,         // "Z": the focused count field becomes "0"
  ShowGraph,
  ShowEchoData,
  Close,
  SaveAndExit,
};

struct CharCommand {
  constexpr CharCommand() = default;
  constexpr CharCommand(CharAction a, int key = 0, std::string_view c = {}) : action(a), noiseKey(key), code(c) {}

  CharAction action = CharAction::None;
  int noiseKey = 0;       // 1-3: the code is the setting NoiseKey1-3
  std::string_view code;  // otherwise the code itself ("IF", "ES" ...)
  friend bool operator==(const CharCommand&, const CharCommand&) = default;
};

// The character typed, upper-cased (a-z only), selects the command. The
// keypad and the main keyboard type the same characters, so they act alike.
CharCommand CharCommandOf(char32_t typed);

// Every character but the digits and backspace is consumed: the count fields
// take nothing else from typing.
bool CharConsumed(char32_t typed);

// The noise-code rule: the memo becomes the code (replaced, not appended),
// an empty Echo becomes "0", and a whole slot's Time turns into "not
// observed": missing-minutes mode 0 -> 10 (5 in "5min" mode), observed-minutes
// mode 10 -> 0 (and 5 -> 0 in "5min" mode). Nothing is committed.
void InsertNoiseCode(EntryTexts& fields, std::string_view code, const EntryMode& mode);

// The field that "." and the Non-convert and Hiragana keys move to: the
// entry field after `current` in the tab order of the layout, wrapping, a
// disabled Other Data field skipped. From a control that is not an entry
// field (Mark, the list, the spin fields) the first entry field.
EntryField NextEntryField(const FieldLayout& layout, const EntryField* current, bool otherEnabled);

}  // namespace velt
