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

// An installed font for Chinese text: its file, its face in the file, its
// family and, for a bitmap strike, its pixel size (0: scalable).
struct ChineseFont {
  std::string path;
  int face = 0;
  std::string family;
  int pixel_size = 0;
};

// Every font fontconfig knows that covers Chinese (lang zh), of light to
// medium weight and upright, one entry per file, face and strike, in file
// order. Of a collection's faces: the first, and those for the national
// forms of Chinese (families ending in SC, TC or TW; not the monospaced
// ones, which draw the same ideographs).
std::vector<ChineseFont> ChineseFonts();

// Makes the fonts in `folder` (and below it) known to this process's
// fontconfig; false when it cannot be read.
bool AddFontFolder(const std::string& folder);

}  // namespace glyphs
