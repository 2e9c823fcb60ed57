#include "ui/range_spin.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <charconv>

namespace velt {

std::optional<int> WholeNumber(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

QValidator::State RangeSpin::validate(QString& input, int& pos) const {
  // Any number, also beyond the limits, may be typed; the field brings it
  // into its limits when it is left.
  for (QChar c : input)
    if (!c.isDigit() && c != QLatin1Char('-') && c != QLatin1Char('+') && c != QLatin1Char(' '))
      return QValidator::Invalid;
  const QValidator::State state = QSpinBox::validate(input, pos);
  return state == QValidator::Invalid ? QValidator::Intermediate : state;
}

void RangeSpin::fixup(QString&) const {
  // Leaving() has already brought the text into the limits.
}

void RangeSpin::focusOutEvent(QFocusEvent* event) {
  emit Leaving(text());
  QSpinBox::focusOutEvent(event);
  // A field left keeps no highlighted text, so that only the field with the
  // focus looks active.
  lineEdit()->deselect();
}

void RangeSpin::keyPressEvent(QKeyEvent* event) {
  const bool leaving = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (leaving) emit Leaving(text());
  QSpinBox::keyPressEvent(event);
  // Return selects the whole text; when it has also moved the focus away
  // (the main window's key map does), the field keeps no highlight.
  if (leaving && !hasFocus()) lineEdit()->deselect();
}

}  // namespace velt
