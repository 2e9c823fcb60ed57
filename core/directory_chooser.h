#pragma once
// The seam for picking the image directory: the directory chooser window
// implements it; the settings dialog and the main window's menu ask it, and
// tests script it.

#include <string>

namespace velt {

class DirectoryChooser {
public:
  virtual ~DirectoryChooser() = default;
  // Lets the user pick a directory, modally. Returns true when the user
  // confirmed one; `directory` receives the last directory confirmed in this
  // run either way (callers use it only after true).
  virtual bool Execute(std::string& directory) = 0;
};

}  // namespace velt
