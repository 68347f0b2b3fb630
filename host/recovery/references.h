// references.h — what makedoc's fonts draw for every character they hold,
// as the bitmaps doctext recognises. Host side only.
#pragma once
#include <vector>

#include "glyphs/cell_font.h"
#include "recovery/bitmap_match.h"

namespace recovery {

// What the box makedoc draws for a character no font has stands for.
constexpr char32_t kMissingBoxChar = 0xFFFD;

// The characters of the narrow font that fit its cell and that makedoc
// gives a free cell (not ASCII, which keeps its own byte, and no control
// character), in order of preference.
std::vector<Reference> NarrowReferences(const glyphs::CellFont& font);
// The characters of the wide font (double-width ones, and those East Asian
// Ambiguous ones that --ambiguous wide puts there), as makedoc draws them.
std::vector<Reference> WideReferences(const glyphs::CellFont& font);

}  // namespace recovery
