#pragma once
// A few images of the sample observation day (13 December 2026), small but as
// the viewer expects them, in a temporary directory. The directory the test
// started in is current again when the day goes.

#include <QDir>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/sample/sample_day.h"

namespace velt {

struct SmallDay {
  explicit SmallDay(int images) {
    SampleDayOptions options;
    options.Images = images;
    options.Width = 629;
    options.Height = 400;
    names = MakeSampleDay(dir.path().toStdString(), options);
  }
  ~SmallDay() { QDir::setCurrent(previous); }

  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  // The program lives beside the images, without a settings file.
  std::string ProgramPath() const { return Path("veltview"); }

  QTemporaryDir dir;
  QString previous = QDir::currentPath();
  std::vector<std::string> names;  // in time order
};

}  // namespace velt
