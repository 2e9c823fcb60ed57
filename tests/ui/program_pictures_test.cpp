// The program's own pictures: built in, decoded by our reader, of the sizes
// and colour depths the windows expect, and the icon on every window.
#include "ui/program_pictures.h"

#include <QApplication>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include "png/zuzizi.h"

namespace velt {
namespace {

QByteArray ResourceBytes(const char* name) {
  QFile file(QStringLiteral(":/pictures/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  return file.readAll();
}

// Bit depth and colour type from the IHDR chunk, as stored in the file.
std::pair<int, int> DepthAndColourType(const QByteArray& png) {
  return {uchar(png[24]), uchar(png[25])};
}

TEST(ProgramPictures, IconIs32By32In16ColoursWithTransparentCorners) {
  EXPECT_EQ(DepthAndColourType(ResourceBytes("veltview-icon.png")), std::make_pair(4, 3));
  const QImage icon = ProgramIconImage();
  ASSERT_EQ(icon.size(), QSize(32, 32));
  ASSERT_TRUE(icon.hasAlphaChannel());
  EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(31, 31)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(16, 16)), 255);
  QSet<QRgb> colours;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) colours.insert(icon.pixel(x, y));
  EXPECT_LE(colours.size(), 16);
  EXPECT_GE(colours.size(), 8) << "the drawing is not just a flat tile";
}

TEST(ProgramPictures, PictureIs100WideIn256Colours) {
  EXPECT_EQ(DepthAndColourType(ResourceBytes("veltview-picture.png")), std::make_pair(8, 3));
  const QImage picture = ProgramPictureImage();
  EXPECT_EQ(picture.width(), 100);
  EXPECT_GT(picture.height(), 0);
  EXPECT_FALSE(picture.hasAlphaChannel());
}

TEST(ProgramPictures, WindowIconHasEveryThemeSizeWithAlpha) {
  const QIcon icon = QApplication::windowIcon();
  ASSERT_FALSE(icon.isNull()) << "the application sets the program's icon for every window";
  QList<QSize> sizes = icon.availableSizes();
  for (int side : {16, 22, 24, 32, 48, 64, 128, 256}) EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
  const QImage large = icon.pixmap(QSize(256, 256)).toImage();
  EXPECT_EQ(qAlpha(large.pixel(0, 0)), 0) << "rounded corners are transparent";
  EXPECT_EQ(qAlpha(large.pixel(128, 128)), 255);
}

TEST(ProgramPictures, DecodeRefusesWhatIsNoPng) {
  EXPECT_THROW(DecodePicture(QByteArray("not a picture")), EZUZIZI);
}

}  // namespace
}  // namespace velt
