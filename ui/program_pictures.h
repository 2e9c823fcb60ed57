#pragma once
// The program's own pictures: the icon (32 x 32, 16 colours) and the About
// box's picture (100 wide, 256 colours), with the icon also in the sizes of the
// desktop's icon theme. They are PNG files built into the program as
// resources and decoded by the program's own PNG reader; a transparent
// palette entry or an alpha channel becomes the picture's alpha.

#include <QIcon>
#include <QImage>

namespace velt {

QImage ProgramIconImage();
QImage ProgramPictureImage();
// Every size of the icon, for the title bar and the task switcher.
QIcon ProgramWindowIcon();

// Decodes PNG bytes with the program's reader into an image with alpha
// (Format_ARGB32) when the file has transparency, else Format_RGB32. Raises
// the reader's errors.
QImage DecodePicture(const QByteArray& bytes);

}  // namespace velt
