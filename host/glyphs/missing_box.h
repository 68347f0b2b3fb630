// missing_box.h — what makedoc draws for a character no font has, and so
// what doctext reads as U+FFFD. Host side only.
#pragma once
#include <cstdint>
#include <vector>

namespace glyphs {

// An outline box, so that it cannot be mistaken for a space: 15 rows of
// `row_bytes` bytes (1 for a cell, 2 for a glyph), bit 7 leftmost.
std::vector<uint8_t> MissingBox(int row_bytes);

}  // namespace glyphs
