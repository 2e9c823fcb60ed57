#include "ui/application.h"

#include <exception>

#include "ui/ui_font.h"

namespace velt {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("VeltView");
  setStyle("Fusion");
  setFont(UiFont());
  // The main window's close ends the program, also when save-and-exit has
  // hidden it first.
  setQuitOnLastWindowClosed(false);
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    if (dialogs_) dialogs_->ShowError(e.what());
  } catch (...) {
    if (dialogs_) dialogs_->ShowError("Unknown error");
  }
  return false;
}

}  // namespace velt
