#pragma once
// The decoded picture as RGBA: palette and grey expanded, alpha from the
// mask (255 - mask) when one was decoded, else 0 where a pixel shows the
// bitmap's transparent colour (or palette index) and 255 elsewhere.

#include <cstdint>
#include <string>
#include <vector>

#include "png/zuzizi.h"

namespace velt {

std::vector<uint8_t> RgbaPixels(const TZUZIZI& png);
// A PAM file (P7, RGB_ALPHA, MAXVAL 255) of those pixels.
std::string PamImage(const TZUZIZI& png);

}  // namespace velt
