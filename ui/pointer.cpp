#include "ui/pointer.h"

#include <QCursor>
#include <climits>
#include <cstdlib>
#include <exception>

#include "ui/drawing.h"

namespace velt {

int RoundHalfEven(long long num, long long den) {
  long long q = num / den, r = num % den;
  if (r < 0) {  // floor division, so that 0 <= r < den
    q -= 1;
    r += den;
  }
  if (2 * r > den || (2 * r == den && (q & 1) != 0)) q += 1;
  if (q > INT_MAX) return INT_MAX;
  if (q < INT_MIN) return INT_MIN;
  return int(q);
}

QPoint ToPicture(QPoint control, QSize bitmap, QSize controlSize) {
  const int x = controlSize.width() > 0
                    ? RoundHalfEven((long long)bitmap.width() * control.x(), controlSize.width())
                    : control.x();
  const int y = controlSize.height() > 0
                    ? RoundHalfEven((long long)bitmap.height() * control.y(), controlSize.height())
                    : control.y();
  return {x, y};
}

std::optional<std::string> TimeReadout(int px, int py, std::string_view slotText, int timeMarkX, bool fiveMin) {
  // "YYYY/MM/DD hh:m0": the 15th character is the tens digit of the minutes.
  if (px < 20 || slotText.size() < 15) return std::nullopt;
  const char tens = slotText[14];
  if (tens < '0' || tens > '9') return std::nullopt;
  const int d = tens - '0';
  // The time mark stands one minute after the slot's start. Division
  // truncates toward zero and the remainder keeps the dividend's sign, so a
  // column left of the slot's start reads negative seconds.
  const long long e = (long long)px - timeMarkX + 60;
  const long long m = 10LL * d + (fiveMin ? e / 120 : e / 60);
  const long long s = fiveMin ? (e / 2) % 60 : e % 60;
  return std::to_string(m) + "m" + std::to_string(s) + "s (" + std::to_string(px) + "," + std::to_string(py) + ")";
}

std::string DurationReadout(int px, int startX, bool fiveMin) {
  const long long d = std::llabs((long long)px - startX) + 1;  // both end columns count
  if (!fiveMin) return std::to_string(d) + "s";
  // Two columns a second: a whole number, or one decimal.
  return std::to_string(d / 2) + (d % 2 ? ".5s" : "s");
}

TickLines TicksAt(int px, int y, int half) {
  return {{px - half - 1, y - 3}, {px - half - 1, y + 3}, {px + half, y - 3}, {px + half, y + 3}};
}

int NextLineStep(int lineStep) { return lineStep == 10 ? 20 : 10; }

PointerModifiers PointerModifiers::FromQt(Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  PointerModifiers m;
  m.shift = keys.testFlag(Qt::ShiftModifier);
  m.ctrl = keys.testFlag(Qt::ControlModifier);
  m.alt = keys.testFlag(Qt::AltModifier);
  m.left = buttons.testFlag(Qt::LeftButton);
  m.right = buttons.testFlag(Qt::RightButton);
  m.middle = buttons.testFlag(Qt::MiddleButton);
  return m;
}

void PointerTracker::Reset() {
  startX_ = 0;
  startLineShown_ = false;
  leftHeld_ = false;
  shiftHeld_ = false;
  lastPointerX_ = 0;
  lastColumn_ = 0;
  lastPos_ = {};
  lastFrom_ = PointerSource::Main;
  stripCursorShown_ = false;
  ticksShown_ = false;
  ready_ = false;
}

void PointerTracker::StripsRebuilt() {
  stripCursorShown_ = false;
  ticksShown_ = false;
  ready_ = false;
}

void PointerTracker::PictureReplaced() { startLineShown_ = false; }

QPoint PointerTracker::InBitmap(PointerSource control, int x, int y) const {
  // The magnifier has no positions of its own here; moves are replayed from
  // the main image or a strip.
  if (control == PointerSource::Magnifier) control = PointerSource::Main;
  QImage& bitmap = host_.Bitmap(control);
  return ToPicture({x, y}, bitmap.size(), host_.ControlSize(control));
}

void PointerTracker::MainMove(const PointerModifiers& mods, int x, int y, PointerSource sender) {
  MainAt(sender, mods, {x, y}, PointerSource::Main);
}

void PointerTracker::MainAt(PointerSource sender, const PointerModifiers& mods, QPoint control, PointerSource from) {
  if (!ready_) {
    ready_ = true;
    return;
  }
  // A failure here leaves the read-out as it was; nothing is reported.
  try {
    const QPoint p = InBitmap(from, control.x(), control.y());
    if (mods.ExactlyLeft() || mods.ExactlyShift()) {
      host_.ShowReadout(DurationReadout(p.x(), startX_, host_.FiveMinuteMode()));
    } else if (auto time = TimeReadout(p.x(), p.y(), host_.SlotText(), host_.TimeMarkX(), host_.FiveMinuteMode())) {
      host_.ShowReadout(*time);
    }
    StripAt(sender, control, from);
  } catch (const std::exception&) {
  }
}

void PointerTracker::StripMove(PointerSource sender, const PointerModifiers& mods, int x, int y) {
  (void)mods;
  try {
    StripAt(sender, {x, y}, sender);
  } catch (const std::exception&) {
  }
}

void PointerTracker::InvertCursor(int column) {
  for (PointerSource strip : {PointerSource::StripTop, PointerSource::StripMiddle, PointerSource::StripBottom}) {
    QImage& bitmap = host_.Bitmap(strip);
    InvertLine(bitmap, {column, 0}, {column, bitmap.height()});
  }
}

void PointerTracker::InvertTicks(int column, int row, int half) {
  QImage& middle = host_.Bitmap(PointerSource::StripMiddle);
  const TickLines t = TicksAt(column, row, half);
  InvertLine(middle, t.leftA, t.leftB);
  InvertLine(middle, t.rightA, t.rightB);
}

void PointerTracker::StripAt(PointerSource sender, QPoint control, PointerSource from) {
  // A strip column is a picture column: a strip position is converted with
  // the strip's own scale, a main-image position with the picture's.
  const QPoint p = InBitmap(from, control.x(), control.y());
  lastPointerX_ = control.x();
  lastColumn_ = p.x();
  if (!ready_) {
    ready_ = true;
    return;
  }
  host_.PointerOver(sender);

  if (stripCursorShown_) {
    InvertCursor(cursorColumn_);
    if (ticksShown_) InvertTicks(cursorColumn_, tickRow_, half_);
  }
  InvertCursor(p.x());
  ticksShown_ = false;
  if (sender == PointerSource::StripMiddle) {
    // The ticks bracket the same window of LineStep seconds that the
    // magnifier's overlay lines mark: LineStep / 2 columns either side.
    half_ = host_.LineStep() / 2;
    InvertTicks(p.x(), p.y(), half_);
    ticksShown_ = true;
  }
  cursorColumn_ = p.x();
  tickRow_ = p.y();
  stripCursorShown_ = true;
  lastPos_ = control;
  lastFrom_ = from;
  for (PointerSource strip : {PointerSource::StripTop, PointerSource::StripMiddle, PointerSource::StripBottom})
    host_.BitmapChanged(strip);

  host_.UpdateMagnifier(sender, p.x(), p.y());
}

void PointerTracker::ToggleStartLine() {
  if (startLineShown_) {
    if (leftHeld_ || shiftHeld_) return;
    startLineShown_ = false;
  } else {
    startLineShown_ = true;
  }
  QImage& picture = host_.Bitmap(PointerSource::Main);
  InvertLine(picture, {startX_, 0}, {startX_, picture.height()});
  host_.BitmapChanged(PointerSource::Main);
}

void PointerTracker::MainPress(Qt::MouseButton button, const PointerModifiers& mods, int x, int y) {
  // LeftHeld: the left button is down, also when another button is pressed
  // while it is held.
  leftHeld_ = mods.left || button == Qt::LeftButton;
  shiftHeld_ = mods.shift;
  if (button == Qt::RightButton) {
    lastPos_ = {x, y};
    lastFrom_ = PointerSource::Main;
    ScaleSwitch(PointerSource::Main);
  } else if (button == Qt::LeftButton) {
    if (!startLineShown_) {
      startX_ = InBitmap(PointerSource::Main, x, y).x();
      ToggleStartLine();
    }
    MainMove(mods, x, y);
  }
}

void PointerTracker::MainRelease(Qt::MouseButton button, const PointerModifiers& mods, int x, int y) {
  if (button == Qt::LeftButton) leftHeld_ = false;
  shiftHeld_ = mods.shift;
  if (button == Qt::LeftButton && startLineShown_) {
    ToggleStartLine();
    MainMove(mods, x, y);
  }
}

void PointerTracker::MiddleStripPress(Qt::MouseButton button) {
  if (button == Qt::RightButton) ScaleSwitch(PointerSource::StripMiddle);
}

void PointerTracker::ScaleSwitch(PointerSource sender) {
  host_.SwitchLineStep();
  MainAt(sender, PointerModifiers{}, lastPos_, lastFrom_);
}

void PointerTracker::ShiftStartLine() {
  if (startLineShown_) return;
  startX_ = lastColumn_;
  ToggleStartLine();
}

void PointerTracker::KeyUp(bool shiftStillDown) {
  shiftHeld_ = shiftStillDown;
  if (startLineShown_) ToggleStartLine();
}

QPoint NudgePointer(int delta) {
  const QPoint before = QCursor::pos();
  QCursor::setPos(before.x() + delta, before.y());
  return before;
}

}  // namespace velt
