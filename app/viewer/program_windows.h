#pragma once
// The windows of the program beside the main window, made hidden in the
// program's order (the About box, the directory chooser, the settings dialog,
// the recompression window, the graph window, the hourly counts window, the
// help window) and joined to the main window's commands and keys. The text
// viewer and the save dialog are made anew each time they are shown.

#include <memory>

#include "core/dialogs.h"
#include "settings/config_form.h"
#include "ui/about_box.h"
#include "ui/dir_form.h"
#include "ui/form1.h"
#include "ui/help_form.h"

namespace velt {

class TGrafForm;
class THourForm;
class TPNGForm;

class ProgramWindows {
public:
  // The windows live as long as this object, which goes before the main
  // window.
  ProgramWindows(TForm1& form1, Dialogs& dialogs);
  ~ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  TDirForm& DirForm() { return dirForm_; }
  TConfigForm& ConfigForm() { return configForm_; }

private:
  TAboutBox aboutBox_;
  TDirForm dirForm_;
  TConfigForm configForm_;
  // Owned by the main window as their parent.
  TPNGForm* pngForm_ = nullptr;
  TGrafForm* grafForm_ = nullptr;
  THourForm* hourForm_ = nullptr;
  THelpForm helpForm_;
};

}  // namespace velt
