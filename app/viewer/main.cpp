// VeltView: start of the program. Registers the PNG picture format, creates
// the main window (whose start-up sequence lists the image directory and asks
// about the echo data file over the shown window), then the other windows,
// and runs the message loop until the main window closes.

#include "png/zuzizi.h"
#include "settings/config_form.h"
#include "settings/settings.h"
#include "ui/about_box.h"
#include "ui/application.h"
#include "ui/dir_form.h"
#include "ui/form1.h"
#include "ui/graf_form.h"
#include "ui/help_form.h"
#include "ui/hourly_form.h"
#include "ui/png_form.h"
#include "ui/qt_dialogs.h"
#include "ui/view_csv.h"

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

  // The other windows, hidden, in this order: the About box, the directory
  // chooser, the text viewer, the settings dialog, the recompression window,
  // the graph window, the hourly counts window and the help window.
  velt::TAboutBox aboutBox(&form1);
  velt::TDirForm dirForm(&form1);

  // The text viewer is made anew at each showing, over the main window.
  form1.ShowEchoData = [&form1] { velt::TViewCSV::Execute(velt::ViewKind::EchoData, form1.Table(), &form1); };
  form1.ShowMarkList = [&form1] { velt::TViewCSV::Execute(velt::ViewKind::MarkList, form1.Table(), &form1); };

  velt::TConfigForm configForm(dialogs, dirForm, &form1);

  // The recompression window lives as long as the main window; each batch
  // of the File menu runs in it.
  auto* pngForm = new velt::TPNGForm(dialogs, form1.Settings(), &form1);
  form1.RecompressAll = [pngForm](const std::vector<std::string>& names) { return pngForm->RecompressAll(names); };

  // The graph window lives as long as the main window, which owns it.
  auto* grafForm = new velt::TGrafForm(form1.Table(), dialogs, &form1);
  form1.ShowGraph = [grafForm] { grafForm->ShowGraph(); };

  // So does the hourly counts window, which reads the table and the settings.
  auto* hourForm = new velt::THourForm(form1.Table(), form1.Settings(), dialogs, &form1);
  form1.ShowHourly = [hourForm] { hourForm->ShowHourly(); };

  velt::THelpForm helpForm(&form1);

  const int result = velt::Application::exec();
  velt::UnregisterPngFormat();
  return result;
}
