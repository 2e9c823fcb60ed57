#include "ui/application.h"

#include <exception>

#include "ui/program_pictures.h"
#include "ui/ui_font.h"

namespace velt {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName("VeltView");
  // The installed menu entry (share/applications/veltview.desktop), by which
  // a desktop finds the program's name and icon for its windows.
  setDesktopFileName("veltview");
  setStyle("Fusion");
  setFont(UiFont());
  // Every window of the program carries the program's icon.
  try {
    setWindowIcon(ProgramWindowIcon());
  } catch (const std::exception&) {
    // Without its pictures the program still works; the windows get the
    // desktop's default icon.
  }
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
