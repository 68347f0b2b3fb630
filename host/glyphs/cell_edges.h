// cell_edges.h — box drawing and block elements drawn from a CJK font
// whose advance is narrower than the cell. Host side only.
#pragma once
#include <cstdint>
#include <vector>

namespace glyphs {

// Strokes that end next to an edge are carried to it, so that lines join
// from cell to cell and row to row. `rows`: 15 rows of cell_width_px / 8
// bytes, bit 7 leftmost.
void JoinCellEdges(char32_t c, int cell_width_px, std::vector<uint8_t>* rows);

}  // namespace glyphs
