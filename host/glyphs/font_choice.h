// font_choice.h — the two fonts a document's bitmaps are drawn from (a file
// given, else fontconfig's), opened with the reference characters that place
// their ink in the cell. makedoc draws with them; doctext opens the same ones
// to recognise the bitmaps again. Host side only.
#pragma once
#include <memory>
#include <string>

#include "glyphs/cell_font.h"

namespace glyphs {

constexpr int kNarrowCellPx = 8;
constexpr int kWideCellPx = 16;

// Which fonts, at which pixel sizes; an empty file: fontconfig's default.
struct FontChoice {
  std::string cjk_font;
  int cjk_size = 15;
  std::string narrow_font;
  int narrow_size = 16;
};

// The fonts used when none is given, found through fontconfig; throws
// ToolError naming the family and its Debian package when none is installed.
std::string DefaultCjkFont(int pixel_size = 15);
std::string DefaultNarrowFont(int pixel_size = 16);

std::string NarrowFontPath(const FontChoice& f);
std::string WideFontPath(const FontChoice& f);
// Throw ToolError when the font cannot be found or read at its size.
std::unique_ptr<CellFont> OpenNarrowFont(const std::string& path, const FontChoice& f);
std::unique_ptr<CellFont> OpenWideFont(const std::string& path, const FontChoice& f);

}  // namespace glyphs
