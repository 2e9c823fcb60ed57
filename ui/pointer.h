#pragma once
// Following the pointer over the main image and the strips: the read-outs in
// Label0 (the time under the pointer, or the duration of a long echo), the
// cursor lines across the three strips with the window ticks on the middle
// one, the start line of the duration measurement on the main image, and the
// magnifier scale switch.
//
// Every line is drawn by inverting the pixels it covers, so drawing it again
// removes it; the tracker remembers what it has drawn. One picture column is
// one second, half a second in "5min" mode. The strips show picture columns
// 0-628 one to one, so a strip column is a picture column.

#include <QImage>
#include <QPoint>
#include <QSize>
#include <Qt>
#include <optional>
#include <string>
#include <string_view>

#include "ui/display.h"

namespace velt {

// num / den rounded to the nearest integer, halves to the even neighbour;
// den > 0. Exact, whatever the size of the operands.
int RoundHalfEven(long long num, long long den);

// A control position scaled into the bitmap the control stretches: each
// coordinate times (bitmap size / control size), rounded half to even. With
// the main image this is ToPicture; at the opening window size with a
// 629 x 400 picture it changes nothing.
QPoint ToPicture(QPoint control, QSize bitmap, QSize controlSize);

// The time of picture column px within the hour: m, "m", s, "s (", px, ",",
// py, ")". The slot text's 15th character is the tens digit of the slot's
// minutes; the time mark stands one minute after the slot's start. Left of
// the slot's start the seconds read negative; minutes do not wrap at 60.
// Nothing (nullopt) left of column 20 or without a digit there.
std::optional<std::string> TimeReadout(int px, int py, std::string_view slotText, int timeMarkX, bool fiveMin);

// The duration from the start line to column px, both end columns counted:
// "61s"; in "5min" mode half of it in its shortest decimal form ("30.5s").
std::string DurationReadout(int px, int startX, bool fiveMin);

// The two window ticks on the middle strip around column px at row y, half
// columns either side: vertical lines from a up to, not including, b.
struct TickLines {
  QPoint leftA, leftB, rightA, rightB;
  friend bool operator==(const TickLines&, const TickLines&) = default;
};
TickLines TicksAt(int px, int y, int half);

// The magnifier scale switch: 20 from 10, 10 from anything else.
int NextLineStep(int lineStep);

// The modifier state of a pointer event: keys and buttons down.
struct PointerModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool left = false;
  bool right = false;
  bool middle = false;

  static PointerModifiers FromQt(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys);
  bool ExactlyLeft() const { return left && !right && !middle && !shift && !ctrl && !alt; }
  bool ExactlyShift() const { return shift && !left && !right && !middle && !ctrl && !alt; }
};

// What the tracker works on: the window's bitmaps and controls.
class PointerHost {
public:
  virtual ~PointerHost() = default;
  // The bitmap shown by the control: the decoded picture for Main, the
  // strip bitmaps for the strips. Drawn into in place.
  virtual QImage& Bitmap(PointerSource control) = 0;
  virtual QSize ControlSize(PointerSource control) const = 0;
  // The tracker drew into that control's bitmap.
  virtual void BitmapChanged(PointerSource control) = 0;

  virtual std::string SlotText() const = 0;  // echoT
  virtual int TimeMarkX() const = 0;
  virtual int LineStep() const = 0;
  virtual bool FiveMinuteMode() const = 0;

  virtual void ShowReadout(const std::string& text) = 0;  // Label0
  // The magnifier around picture column px and row py of the control.
  virtual void UpdateMagnifier(PointerSource sender, int px, int py) = 0;
  // LineStep switched between 10 and 20 and the overlay rebuilt.
  virtual void SwitchLineStep() = 0;
  // The control under the pointer, for the debug build's status text.
  virtual void PointerOver(PointerSource control) { (void)control; }
};

class PointerTracker {
public:
  explicit PointerTracker(PointerHost& host) : host_(host) {}

  // Start-up: every flag clear.
  void Reset();
  // The strips were copied again: the cursor lines are gone, and the next
  // move only makes the tracker ready.
  void StripsRebuilt();
  // Another picture was decoded: the start line went with the old bitmap.
  void PictureReplaced();

  // ImageMMouseMove: a move over the main image (and the strip handling for
  // it). `sender` is the main image except when the scale switch replays the
  // last position for the control that triggered it.
  void MainMove(const PointerModifiers& mods, int x, int y, PointerSource sender = PointerSource::Main);
  // ImageVDMouseMove: a move over one of the three strips.
  void StripMove(PointerSource sender, const PointerModifiers& mods, int x, int y);
  // ImageMMouseDown / ImageMMouseUp.
  void MainPress(Qt::MouseButton button, const PointerModifiers& mods, int x, int y);
  void MainRelease(Qt::MouseButton button, const PointerModifiers& mods, int x, int y);
  // ImageVDMouseDown.
  void MiddleStripPress(Qt::MouseButton button);
  // ImageViewClick: switch the scale, then replay the last position.
  void ScaleSwitch(PointerSource sender);

  // The start line by key. The key-down sets ShiftHeld first; with exactly
  // Shift and no start line the line goes to the pointer's last column.
  void SetShiftHeld(bool held) { shiftHeld_ = held; }
  void ShiftStartLine();
  // Key-up: ShiftHeld follows Shift; a shown start line is removed unless
  // Shift or the left button still holds it.
  void KeyUp(bool shiftStillDown);

  // Draws or removes the start line at StartX on the main image.
  void ToggleStartLine();

  int StartX() const { return startX_; }
  bool StartLineShown() const { return startLineShown_; }
  bool LeftHeld() const { return leftHeld_; }
  bool ShiftHeld() const { return shiftHeld_; }
  bool Ready() const { return ready_; }
  bool StripCursorShown() const { return stripCursorShown_; }
  bool TicksShown() const { return ticksShown_; }
  int LastPointerX() const { return lastPointerX_; }
  // Picture column of the pointer's last move over the main image or a strip.
  int LastPointerColumn() const { return lastColumn_; }

private:
  // A control position in the bitmap of that control (picture pixels for the
  // main image, strip pixels for a strip).
  QPoint InBitmap(PointerSource control, int x, int y) const;
  void MainAt(PointerSource sender, const PointerModifiers& mods, QPoint control, PointerSource from);
  void StripAt(PointerSource sender, QPoint control, PointerSource from);
  void InvertCursor(int column);
  void InvertTicks(int column, int row, int half);

  PointerHost& host_;
  int startX_ = 0;
  bool startLineShown_ = false;
  bool leftHeld_ = false;
  bool shiftHeld_ = false;
  int lastPointerX_ = 0;
  int lastColumn_ = 0;
  // Control position and control of the last strip handling, for the scale
  // switch.
  QPoint lastPos_;
  PointerSource lastFrom_ = PointerSource::Main;
  int cursorColumn_ = 0;  // drawn cursor lines
  int tickRow_ = 0;       // drawn ticks, in middle-strip rows
  int half_ = 0;          // half the tick spacing, in picture columns
  bool stripCursorShown_ = false;
  bool ticksShown_ = false;
  bool ready_ = false;
};

// Moves the screen pointer one pixel sideways (delta -1 or +1); the move
// comes back as an ordinary pointer move. Returns the position before the
// move.
QPoint NudgePointer(int delta);

}  // namespace velt
