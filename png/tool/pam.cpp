/*
 * Flattens a decoded picture to top-down RGBA bytes and wraps them in a PAM header. Alpha comes
 * from the mask when that mask is 8-bit and matches the image size, and otherwise from the
 * bitmap's transparent key.
 */
#include "png/tool/pam.h"

namespace velt {

std::vector<uint8_t> RgbaPixels(const TZUZIZI& png) {
  const Dib& image = png.EffectiveImage();
  const Dib& mask = png.EffectiveMask();
  const int width = image.Width(), height = image.Height();
  const bool useMask = png.HasAlpha && mask.Width() == width && mask.Height() == height && mask.BitsPerPixel() == 8;
  const bool transparent = !useMask && image.Transparent() && image.TransparentColor() != -1;
  const int32_t key = image.TransparentColor();
  // A key carrying kPaletteIndexFlag names a palette slot, compared by index only in bitmaps of 8
  // bits or fewer; any other key is compared with the whole colour.
  const bool keyIsIndex = (key & 0xFF000000) == kPaletteIndexFlag;
  const bool paletted = image.BitsPerPixel() <= 8;
  std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
  uint8_t* p = out.data();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x, p += 4) {
      uint32_t c = image.ColorAt(x, y);
      p[0] = static_cast<uint8_t>(c);
      p[1] = static_cast<uint8_t>(c >> 8);
      p[2] = static_cast<uint8_t>(c >> 16);
      uint8_t alpha = 255;
      if (useMask) {
        // The mask stores 0 for opaque, so a mask byte of 0 gives alpha 255 and a mask byte of 255
        // gives 0.
        alpha = static_cast<uint8_t>(255 - mask.ScanLine(y)[x]);
      } else if (transparent) {
        bool hit = keyIsIndex ? paletted && image.IndexAt(x, y) == (key & 0xFF)
                              : static_cast<int32_t>(c) == key;
        if (hit) alpha = 0;
      }
      p[3] = alpha;
    }
  }
  return out;
}

std::string PamImage(const TZUZIZI& png) {
  std::string pam = "P7\nWIDTH " + std::to_string(png.Width()) + "\nHEIGHT " + std::to_string(png.Height()) +
                    "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  std::vector<uint8_t> pixels = RgbaPixels(png);
  pam.append(reinterpret_cast<const char*>(pixels.data()), pixels.size());
  return pam;
}

}  // namespace velt
