// cell_writers.h — what the cell runs of framebuffer_ops.h need of the layout:
// the row-to-row steps inside a cell for each bank its top row may lie in.
// Core (both targets), internal to display/.
#pragma once
#include <stdint.h>

#include "display/layout.h"
#include "payload/payload.h"

// The steps from one glyph row to the next inside a cell whose top pixel
// row lies in a given bank, counted from the byte behind the stored ones.
struct CellSteps {
  uint16_t single[kCellRows - 1];
  uint16_t dual[kCellRows - 1];
  uint16_t span;  // from a cell's top row to its bottom row
};

// Works out the steps of Display, at every mode entry.
void InstallCellSteps();

// The steps for the cells of the text row whose top pixel row is y.
const CellSteps& StepsOfRow(int16_t y);

// A hollow box over two cells, for a glyph code the payload holds no bitmap
// for, at a row's offset and cell column.
void WriteMissingGlyph(uint16_t row_base, uint16_t column);
