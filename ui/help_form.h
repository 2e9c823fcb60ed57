#pragma once
// THelpForm, the help window: the list of keyboard commands on the first
// page, a page of notes the observer may write on the second. One window for
// the whole run: it opens again at the page last shown, with what was typed.
// Japanese only, in every language.

#include <QDialog>
#include <string_view>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace velt {

// The key list, 37 lines joined by "\n", exactly as the help shows it.
std::string_view HelpKeyList();

class THelpForm : public QDialog {
  Q_OBJECT
public:
  explicit THelpForm(QWidget* parent = nullptr);

  // Shows the window modally until OK (or Esc) closes it.
  void Execute();

private:
  QTabWidget* pageControl1_ = nullptr;
  QWidget* tabSheet1_ = nullptr;
  QWidget* tabSheet2_ = nullptr;
  QPlainTextEdit* memo1_ = nullptr;
  QPlainTextEdit* memo2_ = nullptr;
  QPushButton* button1_ = nullptr;
};

}  // namespace velt
