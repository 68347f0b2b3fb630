// cell_writers.cpp — the row-to-row steps of a cell in the layout of the
// mode, worked out once at the mode entry from the layout's row step; a
// cell then costs one string move and one addition a glyph row, with no
// dispatch. Also the hollow box of a glyph code without a bitmap. Core
// (both targets); memory only through platform/far.h.
#include "display/cell_writers.h"

namespace {

CellSteps g_steps[4];  // one per bank of the layout

// 16 × 15 pixels, one word a row with its left byte high: a one-pixel
// frame inside a blank border.
constexpr uint16_t kMissingGlyph[kCellRows] = {0x0000, 0x7FFE, 0x4002, 0x4002, 0x4002,
                                               0x4002, 0x4002, 0x4002, 0x4002, 0x4002,
                                               0x4002, 0x4002, 0x4002, 0x7FFE, 0x0000};

}  // namespace

void InstallCellSteps() {
  for (uint16_t bank = 0; bank <= Display.bank_mask; ++bank) {
    CellSteps& s = g_steps[bank];
    const uint16_t top = (uint16_t)(bank * kBankBytes);
    uint16_t o = top;
    for (uint8_t r = 0; r + 1 < kCellRows; ++r) {
      uint16_t next = NextRow(o);
      s.single[r] = (uint16_t)(next - o - 1);
      s.dual[r] = (uint16_t)(next - o - 2);
      o = next;
    }
    s.span = (uint16_t)(o - top);
  }
}

const CellSteps& StepsOfRow(int16_t y) { return g_steps[(uint16_t)y & Display.bank_mask]; }

void WriteMissingGlyph(uint16_t row_base, uint16_t column) {
  SetFs(Display.window);
  uint16_t o = (uint16_t)(row_base + column);
  for (uint8_t r = 0; r < kCellRows; ++r) {
    WriteFs16(o, (uint16_t)(kMissingGlyph[r] >> 8 | kMissingGlyph[r] << 8));
    o = NextRow(o);
  }
}
