// TForm1's keys and pointer: the key handlers of the entry controls, the file
// list and the spin fields, the pointer over the main image, the strips and
// the magnifier, the bookmark box and the searches. The rules are in
// ui/key_map.h and ui/pointer.h; this file carries them out on the controls.
#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStyleHints>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <optional>

#include "core/build_config.h"
#include "ui/form1.h"
#include "ui/image_box.h"
#include "ui/range_spin.h"

namespace velt {
namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string S(const QString& s) { return s.toStdString(); }

// How long a held modifier key waits before it repeats: about what the
// platforms that repeat modifier keys wait. The rate is the platform's.
constexpr int ModifierRepeatDelayMs = 500;

const char* ControlName(PointerSource source) {
  switch (source) {
    case PointerSource::Main: return "ImageM";
    case PointerSource::StripTop: return "ImageVT";
    case PointerSource::StripMiddle: return "ImageVD";
    case PointerSource::StripBottom: return "ImageVL";
    case PointerSource::Magnifier: return "ImageView";
  }
  return "ImageM";
}

// What a key event types for KeyPressS.
enum class Typing { Nothing, Swallowed, Character };

Typing TypedBy(const QKeyEvent* event, char32_t& typed) {
  // Tab is the window's own field movement.
  if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) return Typing::Nothing;
  const Qt::KeyboardModifiers m = event->modifiers();
  const bool ctrl = m.testFlag(Qt::ControlModifier), alt = m.testFlag(Qt::AltModifier);
  const QString text = event->text();
  if (text.isEmpty()) return Typing::Nothing;
  typed = text.toUcs4().value(0);
  // Delete edits the field; it types nothing.
  if (typed == 0x7F) return Typing::Nothing;
  // Alt with a key belongs to the menu bar, which has taken its own keys
  // before this one arrives: the key is no command and types nothing (the
  // line edit would insert the letter).
  if (alt && !ctrl) return Typing::Swallowed;
  // With Ctrl a key types a control character at most (Ctrl+V, Ctrl+C ...),
  // which no command uses and no count field takes; Ctrl is counting there.
  if (ctrl && !alt) return Typing::Swallowed;
  return Typing::Character;
}

}  // namespace

// ---------------------------------------------------------------------------
// Events of the controls

bool TForm1::KeyEvent(QObject* watched, QKeyEvent* event) {
  if (watched == echoMemo_) {
    if (event->type() != QEvent::KeyPress) return false;
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!isReturn) return false;
    bool consumed = true;
    Guarded([&] { consumed = EchoMemoKeyPress(U'\r'); });
    return consumed;
  }

  if (event->type() == QEvent::KeyRelease) {
    const KeyModifiers modifiers = KeyUpModifiers(event->key(), event->modifiers());
    heldModifiers_ = modifiers;
    if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift) modifierRepeat_->stop();
    Guarded([&] { KeyUpS(watched, modifiers); });
    return false;
  }

  const KeyModifiers modifiers = KeyDownModifiers(event->key(), event->modifiers());
  heldModifiers_ = modifiers;
  const bool modifierKey = event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift;
  // A platform that repeats modifier keys itself needs no help (below).
  if (modifierKey && event->isAutoRepeat()) platformRepeatsModifiers_ = true;
  modifierRepeat_->stop();  // as a keyboard repeats only the last key pressed

  // A spin field steps Up and Down itself before the key map acts.
  if (auto* spin = qobject_cast<QSpinBox*>(watched)) {
    if (event->key() == Qt::Key_Up) spin->stepBy(1);
    if (event->key() == Qt::Key_Down) spin->stepBy(-1);
  }

  const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
  const int keyCode = KeyCodeOf(event->key(), keypad);
  bool consumed = true;  // a key whose action failed does nothing else
  bool failed = true;
  Guarded([&] {
    consumed = KeyDownS(watched, keyCode, modifiers);
    failed = false;
  });

  // Holding Ctrl counts up at the keyboard's repeat rate (Shift+Ctrl down).
  // X11 repeats no modifier key, so the window repeats the key-down of a held
  // Ctrl or Shift itself while Ctrl is down in a count field. A count that
  // failed is not repeated: its error box may have taken the key's release.
  if (modifierKey && !event->isAutoRepeat() && !platformRepeatsModifiers_ && modifiers.ctrl && !modifiers.alt &&
      IsCountField(watched) && !failed) {
    repeatKeyCode_ = keyCode;
    modifierRepeat_->setInterval(ModifierRepeatDelayMs);
    modifierRepeat_->start();
  }
  if (consumed) return true;

  const KeyFocus focus = FocusOf(watched);
  if (focus != KeyFocus::CountField && focus != KeyFocus::Mark) return false;
  char32_t typed = 0;
  switch (TypedBy(event, typed)) {
    case Typing::Nothing: return false;
    case Typing::Swallowed: return true;
    case Typing::Character: break;
  }
  consumed = true;
  Guarded([&] { consumed = KeyPressS(watched, typed); });
  return consumed;
}

void TForm1::RepeatHeldModifier() {
  QWidget* focused = QApplication::focusWidget();
  if (!focused || !IsCountField(focused) || !isActiveWindow() || !heldModifiers_.ctrl) {
    modifierRepeat_->stop();
    return;
  }
  const int rate = std::max(1, QGuiApplication::styleHints()->keyboardAutoRepeatRate());
  modifierRepeat_->setInterval(std::max(1, 1000 / rate));
  try {
    KeyDownS(focused, repeatKeyCode_, heldModifiers_);
  } catch (const std::exception& e) {
    modifierRepeat_->stop();
    dialogs_.ShowError(e.what());
  }
}

bool TForm1::PointerEvent(QObject* watched, QEvent* event) {
  const auto* e = static_cast<QMouseEvent*>(event);
  const QPoint at = e->position().toPoint();
  const PointerModifiers mods = PointerModifiers::FromQt(e->buttons(), e->modifiers());
  const QEvent::Type type = event->type();
  const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
  const bool release = type == QEvent::MouseButtonRelease;
  const bool move = type == QEvent::MouseMove;

  if (watched == imageM_) {
    if (move) pointer_.MainMove(mods, at.x(), at.y());
    if (press) pointer_.MainPress(e->button(), mods, at.x(), at.y());
    if (release) pointer_.MainRelease(e->button(), mods, at.x(), at.y());
  } else if (watched == imageVT_ || watched == imageVD_ || watched == imageVL_) {
    const PointerSource strip = watched == imageVT_   ? PointerSource::StripTop
                                : watched == imageVD_ ? PointerSource::StripMiddle
                                                      : PointerSource::StripBottom;
    if (move) pointer_.StripMove(strip, mods, at.x(), at.y());
    if (press && watched == imageVD_) pointer_.MiddleStripPress(e->button());
  } else if (watched == imageView_) {
    // A click is a left press and release over the magnifier; a double-click
    // is two clicks.
    if (release && e->button() == Qt::LeftButton && imageView_->rect().contains(at)) ImageViewClick();
  } else if (watched == mark_) {
    // After the box has taken the release (and toggled): moving the focus
    // away while the button is down would cancel the click.
    if (release) QMetaObject::invokeMethod(this, [this] { MarkMouseUp(); }, Qt::QueuedConnection);
  }
  return false;
}

bool TForm1::IsCountField(const QObject* control) const {
  return control == echoEcho_ || control == echoLong_ || control == echoOthe_ || control == echoTime_;
}

KeyFocus TForm1::FocusOf(const QObject* control) const {
  if (control == mark_) return KeyFocus::Mark;
  if (control == fileListBox1_) return KeyFocus::FileList;
  if (control == spinEMax_ || control == spinEMin_) return KeyFocus::SpinField;
  if (control == echoMemo_) return KeyFocus::Memo;
  return KeyFocus::CountField;
}

// ---------------------------------------------------------------------------
// The key map

bool TForm1::KeyDownS(QObject* sender, int keyCode, const KeyModifiers& modifiers) {
  const KeyFocus focus = FocusOf(sender);
  pointer_.SetShiftHeld(modifiers.shift);
  const KeyDown down = KeyDownAction(keyCode, focus, pointer_.ShiftHeld(), pointer_.LeftHeld());
  switch (down.action) {
    case KeyAction::None: break;
    case KeyAction::FocusEcho:
      echoEcho_->setFocus(Qt::TabFocusReason);
      echoEcho_->selectAll();
      break;
    case KeyAction::NextImage: NextImage(); break;
    case KeyAction::PrevImage: PrevImage(); break;
    case KeyAction::NextField: MoveToNextField(sender); break;
    case KeyAction::PrevUnfilled:
      CommitFields();
      JumpTo(table_.PrevUnfilled(RecordName()));
      break;
    case KeyAction::NextUnfilled:
      CommitFields();
      JumpTo(table_.NextUnfilled(RecordName()));
      break;
    case KeyAction::PrevMarked: JumpTo(table_.PrevMarked(RecordName())); break;
    case KeyAction::NextMarked: JumpTo(table_.NextMarked(RecordName())); break;
    case KeyAction::NudgeLeft:
    case KeyAction::NudgeRight: {
      const QPoint before = NudgePointer(down.action == KeyAction::NudgeLeft ? -1 : 1);
      if (DebugBuild) dgLabel_->setText(QString("X:%1 Y:%2").arg(before.x()).arg(before.y()));
      break;
    }
  }

  // The modifier rules, after every key-down whatever the key. Ctrl+Down
  // thus steps and then counts up the field on the new image.
  const ModifierRules rules = ModifierRulesFor(modifiers, focus, pointer_.StartLineShown());
  if (rules.increment || rules.decrement) {
    if (auto* field = qobject_cast<QLineEdit*>(sender)) {
      const std::string text = S(field->text());
      field->setText(Q(rules.increment ? IncrementedCount(text) : DecrementedCount(text)));
      field->selectAll();
    }
  }
  if (rules.startLine) pointer_.ShiftStartLine();
  if (DebugBuild) label0_->setText(QString::number(keyCode));
  return down.consumed;
}

bool TForm1::KeyPressS(QObject* sender, char32_t typed) {
  const CharCommand command = CharCommandOf(typed);
  switch (command.action) {
    case CharAction::None: break;
    case CharAction::ToggleMark: mark_->setChecked(!mark_->isChecked()); break;
    case CharAction::InsertNoiseCode: {
      const std::string* keys[] = {&cnf_.NoiseKey1, &cnf_.NoiseKey2, &cnf_.NoiseKey3};
      InsertNoiseCode(command.noiseKey ? std::string_view(*keys[command.noiseKey - 1]) : command.code);
      break;
    }
    case CharAction::PrevImage: PrevImage(); break;
    case CharAction::NextImage: NextImage(); break;
    case CharAction::NextField: MoveToNextField(sender); break;
    case CharAction::RebuildStrips: RebuildStrips(); break;
    case CharAction::FillFields: FillFields(); break;
    case CharAction::ResetRecord:
      ResetRecordOf(RecordName());
      FillFields();
      break;
    case CharAction::Zero:
      if (FocusOf(sender) == KeyFocus::CountField) {
        auto* field = static_cast<QLineEdit*>(sender);
        field->setText("0");
        field->selectAll();
      }
      break;
    case CharAction::ShowGraph:
      if (ShowGraph) ShowGraph();
      break;
    case CharAction::ShowEchoData:
      if (ShowEchoData) ShowEchoData();
      break;
    case CharAction::Close: close(); break;
    case CharAction::SaveAndExit: SaveAndExit(); break;
  }
  return CharConsumed(typed);
}

void TForm1::KeyUpS(QObject*, const KeyModifiers& modifiers) { pointer_.KeyUp(modifiers.shift); }

bool TForm1::EchoMemoKeyPress(char32_t typed) {
  if (typed != U'\r') return false;
  KeyDownS(echoMemo_, vk::Return, KeyModifiers{});
  return true;
}

void TForm1::InsertNoiseCode(std::string_view code) {
  EntryTexts fields{S(echoEcho_->text()), S(echoLong_->text()), S(echoOthe_->text()), S(echoTime_->text()),
                    S(echoMemo_->text())};
  velt::InsertNoiseCode(fields, code, Mode());
  echoMemo_->setText(Q(fields.memo));
  echoEcho_->setText(Q(fields.echo));
  echoTime_->setText(Q(fields.time));
}

void TForm1::MoveToNextField(QObject* sender) {
  std::optional<EntryField> current;
  for (EntryField f : {EntryField::Echo, EntryField::Long, EntryField::Other, EntryField::Time, EntryField::Memo})
    if (Field(f) == sender) current = f;
  const EntryField next = NextEntryField(layout_, current ? &*current : nullptr, echoOthe_->isEnabled());
  // As Tab does: the whole text of the field is selected.
  Field(next)->setFocus(Qt::TabFocusReason);
  Field(next)->selectAll();
}

// ---------------------------------------------------------------------------
// Bookmarks and searches

void TForm1::JumpTo(const std::string& name) {
  if (name.empty() || name == RecordName()) return;
  ApplyFilePath(name);
}

void TForm1::MarkMouseUp() {
  echoEcho_->setFocus();
  echoEcho_->selectAll();
}

void TForm1::ImageViewClick() { pointer_.ScaleSwitch(PointerSource::Magnifier); }

// ---------------------------------------------------------------------------
// What the pointer tracker draws on and reads

QImage& TForm1::Bitmap(PointerSource control) { return Box(control)->Image(); }

QSize TForm1::ControlSize(PointerSource control) const { return Box(control)->size(); }

void TForm1::BitmapChanged(PointerSource control) { Box(control)->Changed(); }

ImageBox* TForm1::Box(PointerSource control) const {
  switch (control) {
    case PointerSource::Main: return imageM_;
    case PointerSource::StripTop: return imageVT_;
    case PointerSource::StripMiddle: return imageVD_;
    case PointerSource::StripBottom: return imageVL_;
    case PointerSource::Magnifier: return imageView_;
  }
  return imageM_;
}

std::string TForm1::SlotText() const { return S(echoT_->text()); }

int TForm1::LineStep() const { return cnf_.LineStep; }

bool TForm1::FiveMinuteMode() const { return cnf_.SpecialMode == 2; }

void TForm1::ShowReadout(const std::string& text) { label0_->setText(Q(text)); }

void TForm1::UpdateMagnifier(PointerSource sender, int px, int py) { UpdateMagnifier(ControlName(sender), px, py); }

void TForm1::SwitchLineStep() {
  cnf_.LineStep = NextLineStep(cnf_.LineStep);
  MakeViewBitmap();
}

void TForm1::PointerOver(PointerSource control) {
  if (DebugBuild) dgLabel_->setText(ControlName(control));
}

}  // namespace velt
