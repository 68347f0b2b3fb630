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

// An installed font for Chinese text: its file, its family and, for a
// bitmap strike, its pixel size (0: scalable).
struct ChineseFont {
  std::string path;
  std::string family;
  int pixel_size = 0;
};

// Every font fontconfig knows that covers Chinese (lang zh), one entry per
// file and strike, in file order; bold and italic faces left out.
std::vector<ChineseFont> ChineseFonts();

// Makes the fonts in `folder` (and below it) known to this process's
// fontconfig; false when it cannot be read.
bool AddFontFolder(const std::string& folder);

}  // namespace glyphs
