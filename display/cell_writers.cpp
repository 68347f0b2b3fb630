// cell_writers.cpp — the per-adapter cell writers: 15 pixel rows of one
// glyph, replacing what the cell held. Written once and instantiated for the
// three framebuffer layouts, so the row step is compiled into each writer and
// a cell costs no dispatch. Core (both targets); memory only through
// platform/far.h (FS the window, GS the glyph's segment, each set once a cell).
#include "display/cell_writers.h"

#include "display/framebuffer.h"
#include "payload/payload.h"

namespace {

template <int16_t kKind>
constexpr uint16_t kWindowOf = kKind == kCga        ? kCgaWindow
                               : kKind == kHercules ? kHerculesWindow
                                                    : kEgaWindow;

template <int16_t kKind>
void WriteSingleCell(uint16_t row_base, uint16_t column, FarPtr glyph) {
  SetFs(kWindowOf<kKind>);
  SetGs(glyph.seg);
  uint16_t o = (uint16_t)(row_base + column), g = glyph.off;
  // Cost: one load, one store and one step per glyph row.
  for (uint8_t r = 0; r < kCellRows; ++r, ++g) {
    WriteFs8(o, ReadGs8(g));
    o = NextRow<kKind>(o);
  }
}

template <int16_t kKind>
void WriteDoubleCell(uint16_t row_base, uint16_t column, FarPtr glyph) {
  SetFs(kWindowOf<kKind>);
  SetGs(glyph.seg);
  uint16_t o = (uint16_t)(row_base + column), g = glyph.off;
  // Cost: two loads, one word store and one step per glyph row.
  for (uint8_t r = 0; r < kCellRows; ++r, g = (uint16_t)(g + 2)) {
    WriteFs16(o, (uint16_t)(ReadGs8(g) | ReadGs8((uint16_t)(g + 1)) << 8));
    o = NextRow<kKind>(o);
  }
}

constexpr CellWriterPair kEgaPair = {WriteSingleCell<kEga>, WriteDoubleCell<kEga>};
constexpr CellWriterPair kCgaPair = {WriteSingleCell<kCga>, WriteDoubleCell<kCga>};
constexpr CellWriterPair kHerculesPair = {WriteSingleCell<kHercules>, WriteDoubleCell<kHercules>};

// 16 × 15 pixels, one word a row with its left byte high: a one-pixel
// frame inside a blank border.
constexpr uint16_t kMissingGlyph[kCellRows] = {0x0000, 0x7FFE, 0x4002, 0x4002, 0x4002,
                                               0x4002, 0x4002, 0x4002, 0x4002, 0x4002,
                                               0x4002, 0x4002, 0x4002, 0x7FFE, 0x0000};

}  // namespace

const CellWriterPair* InstalledCellWriters = &kEgaPair;

const CellWriterPair* CellWritersFor(int16_t kind) {
  if (kind == kCga) return &kCgaPair;
  if (kind == kHercules) return &kHerculesPair;
  return &kEgaPair;
}

void WriteMissingGlyph(uint16_t row_base, uint16_t column) {
  SetFs(WindowSegment());
  uint16_t o = (uint16_t)(row_base + column);
  for (uint8_t r = 0; r < kCellRows; ++r) {
    WriteFs16(o, (uint16_t)(kMissingGlyph[r] >> 8 | kMissingGlyph[r] << 8));
    o = NextRowOf(AdapterKind, o);
  }
}
