// document_fonts.h — the two fonts a document's bitmaps are drawn from, as
// makedoc's options choose them. doctext opens the same ones to recognise
// the bitmaps again.
#pragma once
#include <memory>

#include "makedoc/cell_font.h"
#include "makedoc/options.h"

namespace makedoc {

constexpr int kNarrowCellPx = 8;
constexpr int kWideCellPx = 16;

// Throw ToolError when the font cannot be read at its size.
std::unique_ptr<CellFont> OpenNarrowFont(const Options& o);
std::unique_ptr<CellFont> OpenWideFont(const Options& o);

}  // namespace makedoc
