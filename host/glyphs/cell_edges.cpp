// cell_edges.cpp — box drawing and block elements carried to the cell's
// edges, so that lines drawn from a narrower font join from cell to cell.
#include "glyphs/cell_edges.h"

#include <cstddef>

#include "payload/format.h"

namespace glyphs {
namespace {

constexpr int kRows = kCellRows;
constexpr int kEdgeReach = 2;  // a stroke this near an edge was meant to meet it

bool JoinsEdges(char32_t c) {
  return (c >= 0x2500 && c <= 0x2570) || (c >= 0x2574 && c <= 0x257F) ||
         (c >= 0x2580 && c <= 0x2590) || (c >= 0x2594 && c <= 0x259F);
}

bool Ink(const std::vector<uint8_t>& rows, int bytes, int y, int x) {
  return (rows[static_cast<size_t>(y * bytes + x / 8)] >> (7 - x % 8)) & 1;
}

void SetInk(std::vector<uint8_t>* rows, int bytes, int y, int x) {
  (*rows)[static_cast<size_t>(y * bytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

}  // namespace

void JoinCellEdges(char32_t c, int cell_width_px, std::vector<uint8_t>* rows) {
  if (!JoinsEdges(c)) return;
  int bytes = cell_width_px / 8, w = cell_width_px;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kEdgeReach && x < w; ++x) {
      if (!Ink(*rows, bytes, y, x)) continue;
      for (int k = 0; k < x; ++k) SetInk(rows, bytes, y, k);
      break;
    }
    for (int x = w - 1; x >= w - kEdgeReach; --x) {
      if (!Ink(*rows, bytes, y, x)) continue;
      for (int k = x + 1; k < w; ++k) SetInk(rows, bytes, y, k);
      break;
    }
  }
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < kEdgeReach; ++y) {
      if (!Ink(*rows, bytes, y, x)) continue;
      for (int k = 0; k < y; ++k) SetInk(rows, bytes, k, x);
      break;
    }
    for (int y = kRows - 1; y >= kRows - kEdgeReach; --y) {
      if (!Ink(*rows, bytes, y, x)) continue;
      for (int k = y + 1; k < kRows; ++k) SetInk(rows, bytes, k, x);
      break;
    }
  }
}

}  // namespace glyphs
