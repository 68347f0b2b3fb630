// look_alikes.h — the order of characters a font draws alike. The payload
// numbers a document's glyphs and hands out its free cells in any order the
// converter likes; where two characters of one document have the same
// bitmap (” and ＂ in WenQuanYi, – and ‒ in Unifont), nothing but that order
// can tell a reader which is which. So their glyph indices and cell bytes
// go up with their code points, a character drawn as the missing box
// counting as U+FFFD; doctext reads them back by the same rule.
#pragma once

#include "makedoc/cell_builder.h"
#include "makedoc/char_coding.h"

namespace makedoc {

// Gives the characters of each group of identical bitmaps the group's
// glyph indices (cell bytes) in ascending code point order, and rewrites
// the text's codes to match. The bitmaps themselves stay where they are.
void OrderLookAlikes(const Bitmaps& bitmaps, CodedDocument* doc);

}  // namespace makedoc
