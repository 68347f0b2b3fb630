// cell_writers.cpp — the per-adapter cell writers: 15 pixel rows of one
// glyph, replacing what the cell held. A layout's writers are its window and
// the row-to-row steps of a cell for each bank its top row may lie in,
// worked out once from the layout's row step; a cell then costs one string
// move and one addition a glyph row, with no dispatch. Core (both targets);
// memory only through platform/far.h.
#include "display/cell_writers.h"

#include "display/framebuffer.h"

namespace {

CellWriterPair g_pairs[3];  // EGA/VGA, CGA, Hercules; filled on first use

// The window and the steps of the layout of `kind`, for each bank a cell's
// top row may lie in.
const CellWriterPair* PairOf(CellWriterPair& pair, int16_t kind, uint16_t window, uint16_t banks) {
  if (pair.window == 0) {
    pair.banks = banks;
    for (uint16_t bank = 0; bank <= banks; ++bank) {
      const uint16_t top = (uint16_t)(bank * kBankBytes);
      uint16_t o = top;
      for (uint8_t r = 0; r + 1 < kCellRows; ++r) {
        uint16_t next = NextRowOf(kind, o);
        pair.steps[bank].single[r] = (uint16_t)(next - o - 1);
        pair.steps[bank].dual[r] = (uint16_t)(next - o - 2);
        o = next;
      }
      pair.steps[bank].span = (uint16_t)(o - top);
    }
    pair.window = window;
  }
  return &pair;
}

// 16 × 15 pixels, one word a row with its left byte high: a one-pixel
// frame inside a blank border.
constexpr uint16_t kMissingGlyph[kCellRows] = {0x0000, 0x7FFE, 0x4002, 0x4002, 0x4002,
                                               0x4002, 0x4002, 0x4002, 0x4002, 0x4002,
                                               0x4002, 0x4002, 0x4002, 0x7FFE, 0x0000};

}  // namespace

const CellWriterPair* InstalledCellWriters;

const CellWriterPair* CellWritersFor(int16_t kind) {
  if (kind == kCga) return PairOf(g_pairs[1], kCga, kCgaWindow, 1);
  if (kind == kHercules) return PairOf(g_pairs[2], kHercules, kHerculesWindow, 3);
  return PairOf(g_pairs[0], kEga, kEgaWindow, 0);
}

void WriteMissingGlyph(uint16_t row_base, uint16_t column) {
  SetFs(WindowSegment());
  uint16_t o = (uint16_t)(row_base + column);
  for (uint8_t r = 0; r < kCellRows; ++r) {
    WriteFs16(o, (uint16_t)(kMissingGlyph[r] >> 8 | kMissingGlyph[r] << 8));
    o = NextRowOf(AdapterKind, o);
  }
}
