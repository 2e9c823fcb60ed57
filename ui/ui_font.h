#pragma once
// The font of the viewer's windows: a Japanese UI font at 12 pixels, so that
// every Japanese caption renders (IPA P Gothic, with fallbacks).

#include <QFont>

namespace velt {

inline QFont UiFont() {
  QFont font;
  font.setFamilies({"IPAPGothic", "IPA Pゴシック", "IPAGothic", "Noto Sans CJK JP"});
  font.setPixelSize(12);
  return font;
}

}  // namespace velt
