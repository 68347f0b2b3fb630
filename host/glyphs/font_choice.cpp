// font_choice.cpp — choosing and opening the single-width and double-width
// fonts with the reference characters that place their ink in the cell.
#include "glyphs/font_choice.h"

#include "errors/tool_error.h"
#include "glyphs/font_finder.h"

namespace glyphs {
namespace {

// Characters whose ink sets each font's place in the cell: a full-square
// ideograph, and punctuation that reaches highest and lowest.
const std::u32string kWideReference = U"\u56D7\u4E2D\uFF0C\u3002\uFF08\uFF09\u300C\u300D\u3001";

std::u32string NarrowReference() {
  std::u32string ascii;
  for (char32_t c = 0x21; c <= 0x7E; ++c) ascii.push_back(c);
  return ascii;
}

std::string DefaultFont(const char* family, int pixel_size, const char* package) {
  std::string path = FindFamilyFile(family, pixel_size);
  if (path.empty()) {
    throw errors::ToolError("", std::string("fontconfig finds no ") + family + " at " +
                                    std::to_string(pixel_size) + " px (Debian package " + package +
                                    "); install it or give a font file");
  }
  return path;
}

}  // namespace

std::string DefaultCjkFont(int pixel_size) {
  return DefaultFont(kDefaultCjkFamily, pixel_size, "xfonts-wqy");
}
std::string DefaultNarrowFont(int pixel_size) {
  return DefaultFont(kDefaultNarrowFamily, pixel_size, "fonts-unifont");
}

std::string NarrowFontPath(const FontChoice& f) {
  return f.narrow_font.empty() ? DefaultNarrowFont(f.narrow_size) : f.narrow_font;
}

std::string WideFontPath(const FontChoice& f) {
  return f.cjk_font.empty() ? DefaultCjkFont(f.cjk_size) : f.cjk_font;
}

std::unique_ptr<CellFont> OpenNarrowFont(const std::string& path, const FontChoice& f) {
  return std::make_unique<CellFont>(path, f.narrow_size, kNarrowCellPx, NarrowReference());
}

std::unique_ptr<CellFont> OpenWideFont(const std::string& path, const FontChoice& f) {
  return std::make_unique<CellFont>(path, f.cjk_size, kWideCellPx, kWideReference);
}

}  // namespace glyphs
