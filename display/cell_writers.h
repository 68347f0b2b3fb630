// cell_writers.h — the writers that put one glyph into one character cell of
// the framebuffer, a pair per adapter. Core (both targets), internal to
// display/.
#pragma once
#include <stdint.h>

#include "platform/platform.h"

// row_base is RowOffset of the cell's top pixel row, column its byte column
// (0 to 79; a double glyph also fills column + 1), glyph the far address of
// 15 bytes (single) or 15 pairs of bytes, left byte first (double).
typedef void (*CellWriter)(uint16_t row_base, uint16_t column, FarPtr glyph);

struct CellWriterPair {
  CellWriter single;
  CellWriter dual;
};

// The pair for an adapter kind: CGA, Hercules, else EGA/VGA.
const CellWriterPair* CellWritersFor(int16_t kind);

// 1.30: the pair EnterGraphicsMode chose for this mode entry.
extern const CellWriterPair* InstalledCellWriters;

// A hollow box over two cells, for a glyph code the payload holds no bitmap
// for; read from a table of the program, stepped for AdapterKind.
void WriteMissingGlyph(uint16_t row_base, uint16_t column);
