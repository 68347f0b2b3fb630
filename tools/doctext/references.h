// references.h — what makedoc's fonts draw for every character they hold,
// as the bitmaps doctext recognises. Host side only.
#pragma once
#include <vector>

#include "doctext/bitmap_match.h"
#include "makedoc/cell_font.h"

namespace doctext {

// Single-width characters of the narrow font that makedoc gives a free
// cell (not ASCII, which keeps its own byte, and no control character), in
// order of preference.
std::vector<Reference> NarrowReferences(const makedoc::CellFont& font);
// Double-width characters of the wide font, in order of preference.
std::vector<Reference> WideReferences(const makedoc::CellFont& font);

}  // namespace doctext
