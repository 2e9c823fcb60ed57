#pragma once
// The real message boxes: QMessageBox with the application's name as title,
// Yes as the default button of every question and Esc answering No (Cancel
// where there is one). A "\r" in a text is a line break.

#include <QString>
#include <string>

#include "core/dialogs.h"

class QWidget;

namespace velt {

class QtDialogs final : public Dialogs {
public:
  // Boxes are modal over `parent` (may change later, e.g. once the main
  // window exists).
  explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }

  bool AskYesNo(const std::string& text) override;
  Answer AskYesNoCancel(const std::string& text) override;
  void Inform(const std::string& text) override;
  void Message(const std::string& text) override;
  void ShowError(const std::string& text) override;

  // The text as a box shows it: UTF-8, "\r" (and "\r\n") as line breaks.
  static QString BoxText(const std::string& text);

private:
  QWidget* parent_;
};

}  // namespace velt
