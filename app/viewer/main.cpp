// VeltView: start of the program. Registers the PNG picture format, creates
// the main window (whose start-up sequence lists the image directory and asks
// about the echo data file over the shown window), then the other windows,
// and runs the message loop until the main window closes.

#include "app/viewer/program_windows.h"
#include "png/zuzizi.h"
#include "settings/settings.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/png_form.h"
#include "ui/qt_dialogs.h"

int main(int argc, char** argv) {
  velt::Application app(argc, argv);
  velt::QtDialogs dialogs;
  app.SetDialogs(&dialogs);

  velt::RegisterPngFormat();
  // The automatic recompression goes to the window with its creation, and
  // the window makes it its echo table's hook before the start-up sequence.
  velt::TForm1 form1(dialogs, velt::ProgramPath(), velt::AutoRecompressImage);
  dialogs.SetParent(&form1);
  QObject::connect(&form1, &velt::TForm1::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);

  // The other windows, hidden, joined to the main window's menu and keys.
  const velt::ProgramWindows windows(form1, dialogs);

  const int result = velt::Application::exec();
  velt::UnregisterPngFormat();
  return result;
}
