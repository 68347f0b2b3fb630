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

// The double-width characters `own` lacks, as `stand_in` draws them into
// glyphs: what makedoc takes from its stand-in font.
std::vector<Reference> StandInReferences(const glyphs::CellFont& stand_in,
                                         const glyphs::CellFont& own);

// Which of the two national character sets holds c: simplified (GB2312's
// alone), traditional (Big5's alone) or either (both, or neither).
enum class Script { kEither, kSimplified, kTraditional };
Script ScriptOf(char32_t c);  // safe from any thread
// Whether c is an ideograph outside the set of the script a document is
// written in (Big5 for traditional, GB2312 for simplified): a variant form
// (衆 for 眾, 啓 for 啟) that text in that script seldom holds. False for
// kEither and for every character that is no ideograph.
bool OutsideItsSet(char32_t c, Script written);  // safe from any thread

// The characters worth looking for in a document drawn with another font:
// those of the frequency list, and the double-width symbols and
// punctuation of GB2312 and Big5; in code point order.
std::vector<char32_t> CandidateChars();
// Those of `chars` that `font` has, drawn into glyphs as makedoc draws.
std::vector<Reference> DrawChars(const glyphs::CellFont& font, const std::vector<char32_t>& chars);

}  // namespace recovery
