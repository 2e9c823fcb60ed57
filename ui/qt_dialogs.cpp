#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace velt {
namespace {

// Boxes stand over the program's window: the given one, else the active one,
// else the first shown main window (the start-up question comes before the
// window manager has activated anything).
QWidget* Owner(QWidget* parent) {
  if (parent) return parent;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->inherits("QMainWindow")) return w;
  return nullptr;
}

int Run(QWidget* parent, QMessageBox::Icon icon, const std::string& text, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton defaultButton, QMessageBox::StandardButton escapeButton) {
  QWidget* owner = Owner(parent);
  QMessageBox box(icon, QApplication::applicationName(), QtDialogs::BoxText(text), buttons, owner);
  box.setDefaultButton(defaultButton);
  box.setEscapeButton(escapeButton);
  const int result = box.exec();
  // The keyboard goes back to the window the box stood over, so that the
  // tally goes on at once; without a window manager nobody else hands it back.
  if (owner && owner->isVisible()) owner->window()->activateWindow();
  return result;
}

}  // namespace

QString QtDialogs::BoxText(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

bool QtDialogs::AskYesNo(const std::string& text) {
  return Run(parent_, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
             QMessageBox::No) == QMessageBox::Yes;
}

Answer QtDialogs::AskYesNoCancel(const std::string& text) {
  switch (Run(parent_, QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
              QMessageBox::Yes, QMessageBox::Cancel)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
  }
}

void QtDialogs::Inform(const std::string& text) {
  Run(parent_, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::Message(const std::string& text) {
  Run(parent_, QMessageBox::NoIcon, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

void QtDialogs::ShowError(const std::string& text) {
  Run(parent_, QMessageBox::Critical, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
}

}  // namespace velt
