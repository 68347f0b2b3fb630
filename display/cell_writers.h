// cell_writers.h — what the cell writers need of each framebuffer layout (a
// pair, single and double, per adapter): the window and the row-to-row
// steps inside a cell, which the cell runs of platform/far.h follow. Core
// (both targets), internal to display/.
#pragma once
#include <stdint.h>

#include "payload/payload.h"
#include "platform/platform.h"

// The steps from one glyph row to the next inside a cell whose top pixel
// row lies in a given bank, counted from the byte behind the stored ones.
struct CellSteps {
  uint16_t single[kCellRows - 1];
  uint16_t dual[kCellRows - 1];
  uint16_t span;  // from a cell's top row to its bottom row
};

// The writer pair of one framebuffer layout: its window and the steps for
// each bank a cell's top row may lie in (the bank of row y is y & banks).
struct CellWriterPair {
  uint16_t window;
  uint16_t banks;  // 0 EGA/VGA, 1 CGA, 3 Hercules
  CellSteps steps[4];
};

// The pair for an adapter kind: CGA, Hercules, else EGA/VGA.
const CellWriterPair* CellWritersFor(int16_t kind);

// 1.30: the pair EnterGraphicsMode chose for this mode entry.
extern const CellWriterPair* InstalledCellWriters;

// The steps for the cells of the text row whose top pixel row is y.
inline const CellSteps& StepsOfRow(const CellWriterPair* pair, int16_t y) {
  return pair->steps[(uint16_t)y & pair->banks];
}

// A hollow box over two cells, for a glyph code the payload holds no bitmap
// for; read from a table of the program, stepped for AdapterKind.
void WriteMissingGlyph(uint16_t row_base, uint16_t column);
