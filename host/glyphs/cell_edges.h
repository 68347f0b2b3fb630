// cell_edges.h — box drawing and block elements drawn from a CJK font
// whose advance is narrower than the cell. Host side only.
#pragma once
#include <cstdint>
#include <vector>

namespace glyphs {

// Strokes that end next to an edge are carried to it, so that lines join
// from cell to cell and row to row. In a double-width cell the lines of the
// box-drawing block (light, heavy, double and their mixes; not the dashed
// ones, arcs or diagonals) are drawn from the character's arms instead, on
// fixed rows and columns, so that every one meets its neighbours at the
// cell's edges and tees and corners close. `rows`: 15 rows of
// cell_width_px / 8 bytes, bit 7 leftmost.
void JoinCellEdges(char32_t c, int cell_width_px, std::vector<uint8_t>* rows);

}  // namespace glyphs
