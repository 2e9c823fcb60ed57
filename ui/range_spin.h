#pragma once
// The display-range fields f1(High) and f2(Low), of the main window and of
// the settings dialog: integer spin fields whose limits move with the other
// field, and whose typed text is judged only when the field is left.

#include <QSpinBox>
#include <optional>
#include <string_view>

namespace velt {

// The number a range field's text stands for: a whole decimal number,
// optionally signed, blanks around it allowed; nothing for any other text
// (which then counts as the field's lowest allowed value).
std::optional<int> WholeNumber(std::string_view text);

// A text typed beyond the limits stays in the field until it is left, where
// Leaving() lets the window apply its rule first: typing "1200" into a field
// limited to 1100 is neither refused at its fourth digit nor turned back into
// the old value. The field shows no selection once it has been left.
class RangeSpin : public QSpinBox {
  Q_OBJECT
public:
  using QSpinBox::QSpinBox;

signals:
  // The field is being left (focus out, or Return) with this text.
  void Leaving(const QString& text);

protected:
  QValidator::State validate(QString& input, int& pos) const override;
  void fixup(QString& input) const override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace velt
