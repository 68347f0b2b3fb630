// document_fonts.cpp — choosing and opening the single-width and
// double-width fonts with the reference characters that place their ink in
// the cell.
#include "makedoc/document_fonts.h"

namespace makedoc {
namespace {

// Characters whose ink sets each font's place in the cell: a full-square
// ideograph, and punctuation that reaches highest and lowest.
const std::u32string kWideReference = U"\u56D7\u4E2D\uFF0C\u3002\uFF08\uFF09\u300C\u300D\u3001";

std::u32string NarrowReference() {
  std::u32string ascii;
  for (char32_t c = 0x21; c <= 0x7E; ++c) ascii.push_back(c);
  return ascii;
}

}  // namespace

std::string NarrowFontPath(const Options& o) {
  return o.narrow_font.empty() ? DefaultNarrowFont(o.narrow_size) : o.narrow_font;
}

std::string WideFontPath(const Options& o) {
  return o.cjk_font.empty() ? DefaultCjkFont(o.cjk_size) : o.cjk_font;
}

std::unique_ptr<CellFont> OpenNarrowFont(const std::string& path, const Options& o) {
  return std::make_unique<CellFont>(path, o.narrow_size, kNarrowCellPx, NarrowReference());
}

std::unique_ptr<CellFont> OpenWideFont(const std::string& path, const Options& o) {
  return std::make_unique<CellFont>(path, o.cjk_size, kWideCellPx, kWideReference);
}

}  // namespace makedoc
