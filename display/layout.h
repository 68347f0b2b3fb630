// layout.h — how the adapter of the run lays out its framebuffer: one
// Layout per adapter, chosen once at EnterGraphicsMode and held in Display
// beside AdapterKind and Screen, and the row arithmetic every drawing
// operation does on it. Core (both targets), internal to display/.
//
// Horizontal positions inside display/ are cell (byte) columns 0 to 79;
// the operations that take the versions' own coordinates (1.10 pixel
// columns, 1.30 cell columns) convert them with CellOf where they enter.
#pragma once
#include <stdint.h>

#include "display/display.h"
#include "display/framebuffer_ops.h"

constexpr uint16_t kColumns = 80;   // cell columns 0 to 79
constexpr uint8_t kAllPlanes = 15;
constexpr uint8_t kNoEgaBios = 0x10;  // AH=12h BL=10h: BL unchanged without EGA/VGA
// 1.10 draws Hercules graphics on page 0, 1.30 on page 1.
constexpr uint16_t kHerculesWindow = (kVersion == 110) ? 0xB000 : 0xB800;

// The adapter's entry of kAdapters as this version draws on it (adapters.h).
// EGA and VGA have one bank (shift 0), CGA two, Hercules four.
struct Layout {
  uint16_t window;     // framebuffer segment
  uint16_t last_bank;  // offset of the last bank: bank_mask × 8192
  uint8_t bank_shift;
  uint8_t bank_mask;
  bool planar;         // four planes behind the window: colour by map mask
  uint8_t mode;        // BIOS video mode, or kPortsMode
  int16_t bottom;      // bottom pixel row
  uint8_t ground;      // the status line's ground: a byte filled into
  uint8_t ground_rows; // this many rows (plane 1 of EGA/VGA, else a dotted line)
};

// The layout of the adapter kind: CGA, Hercules, VGA, else EGA.
const Layout& LayoutOf(int16_t kind);

// The layout EnterGraphicsMode chose for AdapterKind.
extern Layout Display;

// The cell column of a horizontal position as the version passes it.
inline int16_t CellOf(int16_t x) { return kVersion == 110 ? (int16_t)(x / 8) : x; }

// Window offset of pixel row y at cell column 0.
inline uint16_t RowAt(int16_t y) {
  const uint16_t row = (uint16_t)y;
  return (uint16_t)((row >> Display.bank_shift) * kRowBytes +
                    (row & Display.bank_mask) * kBankBytes);
}

// Fills `rows` rows of n bytes from row y, cell column `column`, with v,
// each row from the last (NextRow); 0 rows are 65536 (raster.cpp).
void FillRows(int16_t y, uint16_t column, uint16_t n, uint16_t rows, uint8_t v = 0);

// The offset of the next pixel row: one bank on, or from the last bank
// back to bank 0 one 80-byte row further.
inline uint16_t NextRow(uint16_t o) {
  return o >= Display.last_bank ? (uint16_t)(o - Display.last_bank + kRowBytes)
                                : (uint16_t)(o + kBankBytes);
}
