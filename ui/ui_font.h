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

// The same at fixed width: its half-width characters (digits, ASCII) are 6
// pixels wide, as the design font's are, where the proportional face draws
// digits 8 pixels wide. Fields laid out for a whole file name or slot text
// (92 and 113 pixels) show them in it.
inline QFont UiFixedFont() {
  QFont font;
  font.setFamilies({"IPAGothic", "IPAゴシック", "Noto Sans Mono CJK JP"});
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(12);
  return font;
}

}  // namespace velt
