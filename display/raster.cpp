// raster.cpp — where pixel row y lies in the adapter's memory, and the raw
// operations on whole bytes of whole pixel rows: clearing a band, and in
// 1.10 saving and restoring a rectangle and scrolling the text area by one
// text row. Core (both targets); memory and ports only through platform/.
//
// Every operation writes whole bytes with block fills and block moves of at
// most one 80-byte row (one block move for the EGA/VGA scroll up), never
// pixel by pixel. None writes a window for a kind without a graphics mode.
#include "display/framebuffer.h"

namespace {

constexpr uint16_t kTextRowBytes = 15 * kRowBytes;  // one text row on EGA/VGA

// The head of a SavedArea; the rows of bytes follow it.
struct AreaHeader {
  int16_t width_code;   // 8 × bytes per row − 1
  int16_t height_code;  // rows − 1
};

// Window offset of byte column `column` of pixel row y.
uint16_t RowAt(int16_t y, uint16_t column) {
  return (uint16_t)(RowOffset(AdapterKind, y) + column);
}

// True when pixel rows y to y + rows - 1 all lie on the screen, where a
// bank's rows follow one another without gaps.
bool OnScreen(int16_t y, uint32_t rows) {
  return y >= 0 && rows > 0 && (uint32_t)y + rows <= (uint32_t)Screen.bottom + 1;
}

// Zeroes byte columns first to end - 1 of `rows` pixel rows from y. The
// rows are counted in 32 bits, so a band of 65536 rows ends too. Whole rows
// on the screen are one block fill per bank; any other band row by row.
void ClearBand(int16_t first, int16_t end, int16_t y, uint32_t rows) {
  if (end <= first) return;  // an empty or reversed band clears nothing
  uint16_t seg = WindowSegment();
  if (first == 0 && end == kRowBytes && OnScreen(y, rows)) {
    const uint8_t shift = AdapterKind == kCga ? 1 : AdapterKind == kHercules ? 2 : 0;
    const uint16_t banks = (uint16_t)(1u << shift), n = (uint16_t)rows;
    for (uint16_t b = 0; b < banks && b < n; ++b)
      FarFill(MakeFar(seg, RowAt((int16_t)(y + b), 0)), 0,
              (uint16_t)(((n - b + banks - 1) >> shift) * kRowBytes));
    return;
  }
  for (uint32_t i = 0; i < rows; ++i)
    FarFill(MakeFar(seg, RowAt((int16_t)(y + i), (uint16_t)first)), 0, (uint16_t)(end - first));
}

// Moves `rows` rows of the screen by `distance` pixel rows, row by row from
// row `from` on: downwards in ascending order, else upwards. The offsets
// step from row to row, as they may on the screen.
void MoveRows(int16_t from, int16_t distance, int16_t rows, bool down) {
  if (rows <= 0) return;
  uint16_t seg = WindowSegment(), src = RowAt(from, 0), dst = RowAt((int16_t)(from + distance), 0);
  for (int16_t i = 0; i < rows; ++i) {
    FarMove(MakeFar(seg, dst), MakeFar(seg, src), kRowBytes);
    src = down ? NextRowOf(AdapterKind, src) : PreviousRowOf(AdapterKind, src);
    dst = down ? NextRowOf(AdapterKind, dst) : PreviousRowOf(AdapterKind, dst);
  }
}

}  // namespace

uint16_t RowOffset(int16_t kind, int16_t y) {
  uint16_t row = (uint16_t)y;
  if (kind == kCga) return (uint16_t)((row >> 1) * kRowBytes + (row & 1) * kBankBytes);
  if (kind == kHercules) return (uint16_t)((row >> 2) * kRowBytes + (row & 3) * kBankBytes);
  return (uint16_t)(row * kRowBytes);
}

uint16_t WindowSegment() {
  if (AdapterKind == kCga) return kCgaWindow;
  if (AdapterKind == kHercules) return kHerculesWindow;
  return kEgaWindow;
}

// 1.10 takes pixel columns with an exclusive right bound and compares the
// rows as unsigned numbers; 1.30 takes inclusive byte columns and signed
// rows, and sets the map mask it needs first.
void ClearPixelRows(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!HasGraphicsMode()) return;
  if constexpr (kVersion == 110) {
    if ((uint16_t)y1 > (uint16_t)y2) return;
    ClearBand(x1 / 8, x2 / 8, y1, (uint32_t)((uint16_t)y2 - (uint16_t)y1) + 1);
  } else {
    if (IsPlanar()) SetMapMask(kAllPlanes);  // sequencer map mask: all planes
    if (y1 > y2) return;
    ClearBand(x1, (int16_t)(x2 + 1), y1, (uint32_t)(y2 - y1) + 1);
  }
}

// On EGA/VGA the saved bytes are those of plane 0, one bit a pixel.
void SaveArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, FarPtr block) {
  int16_t w = (int16_t)(x2 / 8 - x1 / 8);
  AreaHeader head = {(int16_t)(8 * w - 1), (int16_t)(y2 - y1)};
  NearToFar(block, &head, sizeof head);
  if (!HasGraphicsMode()) return;
  if (IsPlanar()) SetMapMask(kAllPlanes);  // sequencer map mask: all planes
  if (w <= 0) return;
  uint16_t seg = WindowSegment(), to = (uint16_t)(block.off + sizeof head);
  if (IsPlanar() && x1 / 8 == 0 && w == kRowBytes && OnScreen(y1, (uint32_t)(y2 - y1) + 1)) {
    // Whole rows of the linear image: one block move.
    FarMove(MakeFar(block.seg, to), MakeFar(seg, RowAt(y1, 0)),
            (uint16_t)((y2 - y1 + 1) * kRowBytes));
    return;
  }
  const bool step = OnScreen(y1, (uint32_t)(y2 - y1) + 1) && x1 / 8 < kRowBytes;
  uint16_t o = RowAt(y1, (uint16_t)(x1 / 8));
  for (int32_t y = y1; y <= y2; ++y, to = (uint16_t)(to + w)) {
    FarMove(MakeFar(block.seg, to), MakeFar(seg, o), (uint16_t)w);
    o = step ? NextRowOf(AdapterKind, o) : RowAt((int16_t)(y + 1), (uint16_t)(x1 / 8));
  }
}

// Writes the saved rows back with their top-left corner at (x, y); on
// EGA/VGA into the planes of `colour`.
void RestoreArea(int16_t x, int16_t y, uint8_t colour, FarPtr block) {
  AreaHeader head;
  FarToNear(&head, block, sizeof head);
  uint16_t w = head.width_code > 0 ? (uint16_t)(head.width_code / 8 + 1) : 0;
  if (!HasGraphicsMode()) return;
  if (IsPlanar()) SetMapMask(colour);  // sequencer map mask: the colour's planes
  uint16_t seg = WindowSegment(), from = (uint16_t)(block.off + sizeof head);
  if (IsPlanar() && x / 8 == 0 && w == kRowBytes && head.height_code >= 0 &&
      OnScreen(y, (uint32_t)head.height_code + 1)) {
    // Whole rows of the linear image: one block move.
    FarMove(MakeFar(seg, RowAt(y, 0)), MakeFar(block.seg, from),
            (uint16_t)((head.height_code + 1) * kRowBytes));
    w = 0;
  }
  const bool step =
      head.height_code >= 0 && OnScreen(y, (uint32_t)head.height_code + 1) && x / 8 < kRowBytes;
  uint16_t o = RowAt(y, (uint16_t)(x / 8));
  for (int32_t i = 0; w && i <= head.height_code; ++i, from = (uint16_t)(from + w)) {
    FarMove(MakeFar(seg, o), MakeFar(block.seg, from), w);
    o = step ? NextRowOf(AdapterKind, o) : RowAt((int16_t)(y + i + 1), (uint16_t)(x / 8));
  }
  if (IsPlanar()) SetMapMask(kAllPlanes);  // sequencer map mask: all planes
}

// The linear EGA/VGA image moves in one block (reading plane 0 and, with the
// mask at 15, writing every plane); the interleaved layouts row by row.
void ScrollTextUp() {
  if (!HasGraphicsMode()) return;
  int16_t n = RowsPerPage();
  if (IsPlanar()) {
    FarMove(MakeFar(kEgaWindow, 0), MakeFar(kEgaWindow, kTextRowBytes),
            (uint16_t)((n - 1) * kTextRowBytes));
  } else {
    MoveRows(15, -15, (int16_t)(15 * (n - 1)), true);  // rows 15 to 15n - 1
  }
  ClearBand(0, kColumns, (int16_t)(15 * (n - 1)), 16);
}

// Descending, so that every row is read before it is overwritten.
void ScrollTextDown() {
  if (!HasGraphicsMode()) return;
  const int16_t rows = (int16_t)(15 * (RowsPerPage() - 1));
  MoveRows((int16_t)(rows - 1), 15, rows, false);  // rows 15(n - 1) - 1 down to 0
  ClearBand(0, kColumns, 0, 15);
}
