// document_fonts.h — the two fonts a document's bitmaps are drawn from, as
// makedoc's options choose them (a file given, else fontconfig's), opened
// with the reference characters that place their ink in the cell. doctext
// opens the same ones to recognise the bitmaps again.
#pragma once
#include <memory>
#include <string>

#include "makedoc/cell_font.h"
#include "makedoc/options.h"

namespace makedoc {

constexpr int kNarrowCellPx = 8;
constexpr int kWideCellPx = 16;

std::string NarrowFontPath(const Options& o);
std::string WideFontPath(const Options& o);
// Throw ToolError when the font cannot be found or read at its size.
std::unique_ptr<CellFont> OpenNarrowFont(const std::string& path, const Options& o);
std::unique_ptr<CellFont> OpenWideFont(const std::string& path, const Options& o);

}  // namespace makedoc
