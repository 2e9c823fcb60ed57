#include "app/viewer/program_windows.h"

#include "ui/graf_form.h"
#include "ui/hourly_form.h"
#include "ui/png_form.h"
#include "ui/view_csv.h"

namespace velt {

ProgramWindows::ProgramWindows(TForm1& form1, Dialogs& dialogs)
    : aboutBox_(&form1), dirForm_(&form1), configForm_(dialogs, dirForm_, &form1), helpForm_(&form1) {
  form1.ChooseDirectory = [this](std::string& directory) { return dirForm_.Execute(directory); };
  form1.ExecuteSettings = [this](TCnfData& cnf) { return configForm_.Execute(cnf); };

  // The text viewer is made anew at each showing, over the main window.
  form1.ShowEchoData = [&form1] { TViewCSV::Execute(ViewKind::EchoData, form1.Table(), &form1); };
  form1.ShowMarkList = [&form1] { TViewCSV::Execute(ViewKind::MarkList, form1.Table(), &form1); };

  // Each batch of the File menu runs in the one recompression window.
  pngForm_ = new TPNGForm(dialogs, form1.Settings(), &form1);
  form1.RecompressAll = [form = pngForm_](const std::vector<std::string>& names) {
    return form->RecompressAll(names);
  };

  grafForm_ = new TGrafForm(form1.Table(), dialogs, &form1);
  form1.ShowGraph = [form = grafForm_] { form->ShowGraph(); };

  // The hourly counts window reads the table and the settings.
  hourForm_ = new THourForm(form1.Table(), form1.Settings(), dialogs, &form1);
  form1.ShowHourly = [form = hourForm_] { form->ShowHourly(); };

  form1.ShowHelp = [this] { helpForm_.Execute(); };
  form1.ShowAbout = [this] { aboutBox_.Execute(); };
}

ProgramWindows::~ProgramWindows() = default;

}  // namespace velt
