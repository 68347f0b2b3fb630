// look_alikes.h — the order of characters a font draws alike. The payload
// numbers a document's glyphs and hands out its free cells in any order the
// converter likes; where two characters of one document have the same
// bitmap (” and ＂ in WenQuanYi, – and ‒ in Unifont), nothing but that order
// can tell a reader which is which. So their glyph indices and cell bytes
// go up with their code points, a character drawn as the missing box
// counting as U+FFFD; doctext reads them back by the same rule.
//
// Read alone, such a bitmap gives back the character doctext prefers (” for
// ＂, Ａ for Α); a document holding a less preferred one alone would come
// back with another character. So each such document also carries the
// glyphs (or cells) of the characters preferred to it, unused by the text:
// doctext then meets as many bitmaps of that kind as it gives characters.
#pragma once

#include "makedoc/cell_builder.h"
#include "makedoc/char_coding.h"
#include "makedoc/volumes.h"
#include "recovery/font_references.h"

namespace makedoc {

// Draws, beside the text's characters, the characters the same font draws
// exactly as one of them and that doctext prefers to it, into `drawn`
// (its `preferred` tells which for which). `narrow` and `wide` are the fonts
// the text was drawn with (`wide` null: the text has no glyph).
void DrawPreferredLookAlikes(recovery::FontReferences* references, const CellFont& narrow,
                             const CellFont* wide, DrawnChars* drawn);

// For each character of the text drawn alike another, those preferred to
// it that AddPreferredLookAlikes gives a volume holding it: what the volume
// planner counts beside it.
Companions CompanionsOf(const DrawnChars& drawn);

// Gives one volume the glyphs and cells of the characters preferred to
// those it holds, unused by its text, where they fit its limits (glyph
// count, free cells, memory); a kind that does not fit gets none. Returns
// the characters of the volume left so: doctext reads each as the one it
// prefers.
std::vector<char32_t> AddPreferredLookAlikes(const DrawnChars& drawn, const Limits& limits,
                                             CodedDocument* doc);

// Gives the characters of each group of identical bitmaps the group's
// glyph indices (cell bytes) in ascending code point order, and rewrites
// the text's codes to match: the bitmaps of a volume are the same before
// and after. The groups are `drawn`'s (IndexDrawnChars).
void OrderLookAlikes(const DrawnChars& drawn, CodedDocument* doc);

}  // namespace makedoc
