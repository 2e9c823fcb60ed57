#pragma once
// Two image directories of a night in a temporary directory: "a", where the
// program lives and starts, and "b". Each image is a 720 x 720 palette
// picture of one background colour, which tells the images apart. The
// directory the test started in is current again when the nights go.

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "core/text_file.h"
#include "settings/settings.h"

namespace velt {

inline void WriteSpectrogram(const QString& path, QRgb background) {
  QImage image(720, 720, QImage::Format_Indexed8);
  image.setColorTable({background});
  image.fill(0);
  ASSERT_TRUE(image.save(path, "PNG"));
}

struct TwoNights {
  // Two images in "a" and imagesInB (one or two) in "b".
  void MakeNights(int imagesInB) {
    ASSERT_TRUE(root_.isValid());
    for (const char* dir : {"a", "b"}) QDir(root_.path()).mkdir(dir);
    WriteSpectrogram(In("a", "2612132300.png"), qRgb(10, 20, 30));
    WriteSpectrogram(In("a", "2612132310.png"), qRgb(40, 20, 30));
    WriteSpectrogram(In("b", "2612140000.png"), qRgb(70, 20, 30));
    if (imagesInB > 1) WriteSpectrogram(In("b", "2612140010.png"), qRgb(100, 20, 30));
  }
  ~TwoNights() { QDir::setCurrent(previousDir_); }

  QString In(const char* dir, const char* name) const { return root_.filePath(QString(dir) + "/" + name); }
  std::string Path(const char* dir, const char* name = "") const {
    return name[0] ? In(dir, name).toStdString() : root_.filePath(dir).toStdString();
  }
  std::string ProgramPath() const { return Path("a", "veltview"); }

  // The settings file beside the program: the defaults in the language.
  void WriteSettings(int language) const {
    TCnfData cnf;
    DefaultSettings(cnf, ProgramPath());
    cnf.Language = std::uint8_t(language);
    const SettingsImage image = MakeSettingsImage(cnf);
    WriteFileBytes(Path("a", "veltview.ini"),
                   std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
  }

  QTemporaryDir root_;
  QString previousDir_ = QDir::currentPath();
};

}  // namespace velt
