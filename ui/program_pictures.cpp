/*
 * Loads the program's own pictures from the Qt resources under ":/pictures/" and decodes them with
 * the program's PNG reader. Resource opens a named file and hands its bytes to DecodePicture,
 * which the icon, picture and window-icon functions all go through. DecodePicture turns either an
 * alpha mask or a flagged transparent palette index into ARGB32 alpha.
 */
#include "ui/program_pictures.h"

#include <QFile>
#include <QPixmap>
#include <string>

#include "core/errors.h"
#include "png/zuzizi.h"
#include "ui/picture.h"

namespace velt {
namespace {

QImage Resource(const char* name) {
  const QString path = QStringLiteral(":/pictures/") + QLatin1String(name);
  QFile file(path);
  // Throwing here means a missing resource reaches the caller instead of becoming an empty image.
  if (!file.open(QIODevice::ReadOnly)) throw VeltError("Missing picture " + path.toStdString());
  return DecodePicture(file.readAll());
}

}  // namespace

QImage DecodePicture(const QByteArray& bytes) {
  TZUZIZI png;
  MemoryStream stream(bytes.constData(), size_t(bytes.size()));
  png.LoadFromStream(stream);
  const Dib& dib = png.EffectiveImage();
  QImage image = ToQImage(dib);
  if (png.HasAlpha) {
    const Dib& mask = png.EffectiveMask();  // 0 opaque, 255 transparent
    // The rows are rewritten as QRgb words below, so the image must be 32-bit ARGB first.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      const uint8_t* m = mask.ScanLine(y);
      // The alpha is the mask reversed: mask 0 gives alpha 255, mask 255 gives alpha 0.
      for (int x = 0; x < image.width(); ++x) row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), 255 - m[x]);
    }
  } else if (dib.Transparent() && (dib.TransparentColor() & kPaletteIndexFlag) != 0) {
    // Only a transparent colour carrying kPaletteIndexFlag is treated as a palette index; its low
    // byte is compared with each pixel's index, and matches become fully transparent black.
    const int transparent = dib.TransparentColor() & 0xff;
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if (dib.IndexAt(x, y) == transparent) row[x] = qRgba(0, 0, 0, 0);
    }
  }
  return image;
}

QImage ProgramIconImage() { return Resource("veltview-icon.png"); }

QImage ProgramPictureImage() { return Resource("veltview-picture.png"); }

QIcon ProgramWindowIcon() {
  QIcon icon;
  // Each size is decoded separately, so a single missing file throws and no icon is returned.
  for (const char* name : {"veltview-16.png", "veltview-22.png", "veltview-24.png", "veltview-32.png",
                           "veltview-48.png", "veltview-64.png", "veltview-128.png", "veltview-256.png"})
    icon.addPixmap(QPixmap::fromImage(Resource(name)));
  return icon;
}

}  // namespace velt
