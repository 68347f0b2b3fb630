// font_finder.h — installed fonts found through fontconfig: the default
// fonts by family, and the fonts that can stand in for a character the
// chosen font lacks.
#pragma once
#include <string>
#include <vector>

namespace glyphs {

struct FontFile {
  std::string path;
  int pixel_size = 0;  // the size to draw it at
};

// Default families: WenQuanYi Bitmap Song (xfonts-wqy) for double-width
// characters, Unifont (fonts-unifont) for single-width ones.
extern const char* const kDefaultCjkFamily;
extern const char* const kDefaultNarrowFamily;

// The file of `family` with a bitmap strike of exactly `pixel_size`, else a
// scalable file of it; empty when fontconfig knows none.
std::string FindFamilyFile(const std::string& family, int pixel_size);

// Installed fonts that have c and can be drawn near `pixel_size`: Unifont's
// files first (at 16 px, the grid they are drawn on), then bitmap strikes of
// pixel_size or one more, then scalable fonts at pixel_size.
std::vector<FontFile> FontsWithChar(char32_t c, int pixel_size);

}  // namespace glyphs
