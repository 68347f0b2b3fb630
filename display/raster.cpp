// raster.cpp — the raw operations on whole bytes of whole pixel rows:
// clearing a band, in 1.10 saving and restoring a rectangle and scrolling
// the text area by one text row, and the status line's ground. Core (both
// targets); memory and ports only through platform/.
//
// Every operation writes whole bytes with string fills and moves, never
// pixel by pixel, in one walk over its rows (FarCopyRows, FarFillRows)
// that steps from row to row in the layout itself. None writes a window
// for a kind without a graphics mode.
#include "display/layout.h"

namespace {

constexpr int16_t kTextRowPixels = 15;

// The head of a SavedArea; the rows of bytes follow it.
struct AreaHeader {
  int16_t width_code;   // 8 × bytes per row − 1
  int16_t height_code;  // rows − 1
};

FarPtr ScreenAt(int16_t y, uint16_t column) {
  return MakeFar(Display.window, (uint16_t)(RowAt(y) + column));
}

// Counts of rows are 16 bits here as in the walks (FarCopyRows,
// FarFillRows), 0 standing for 65536.

// True for 1 to 819 rows of 80 bytes: within 65535 bytes, so that the rows
// of one bank, which follow one another (modulo 64 KiB), can be one run.
bool OneRun(uint16_t n, uint16_t rows) { return n == kRowBytes && (uint16_t)(rows - 1) < 819; }

// `rows` rows of n bytes from src to dst, the sides on the screen
// `walking` it; on the linear EGA/VGA image whole rows are one run of bytes.
void CopyRows(FarPtr dst, FarPtr src, uint16_t n, uint16_t rows, uint8_t walking) {
  if (Display.planar && OneRun(n, rows)) {
    n = (uint16_t)(rows * kRowBytes);
    rows = 1;
  }
  FarCopyRows(dst, src, n, rows, Display.last_bank, walking);
}

// Zeroes cell columns first to end - 1 of `rows` pixel rows from y. Whole
// rows are one walk of a run a bank (the bank's rows of the band) over the
// rows that fill every bank alike, and row by row over the few left below
// them (an odd band on CGA: 181 rows are 90 a bank and one more); any other
// band is walked row by row.
void ClearBand(int16_t first, int16_t end, int16_t y, uint16_t rows) {
  if (end <= first) return;  // an empty or reversed band clears nothing
  const uint16_t n = (uint16_t)(end - first);
  if (first == 0 && OneRun(n, rows) && rows > Display.bank_mask) {
    const uint16_t alike = (uint16_t)(rows & ~Display.bank_mask);
    FillRows(y, 0, (uint16_t)((alike >> Display.bank_shift) * kRowBytes), Display.bank_mask + 1u);
    y = (int16_t)(y + alike);
    rows = (uint16_t)(rows - alike);
    if (rows == 0) return;
  }
  FillRows(y, (uint16_t)first, n, rows);
}

// The number of the rows from y to y + rows - 1 that lie in the bank of
// row y + b, for b below the bank count.
uint16_t RowsInBank(uint16_t rows, uint16_t b) {
  return (uint16_t)((rows - b + Display.bank_mask) >> Display.bank_shift);
}

// Moves `rows` (at least 1) pixel rows from row `from` to row `to`, top
// row first.
void MoveRows(int16_t from, int16_t to, uint16_t rows) {
  CopyRows(ScreenAt(to, 0), ScreenAt(from, 0), kRowBytes, rows, kWalkSrc | kWalkDst);
}

// Copies `rows` rows of w bytes between the screen from row y, cell column
// `column`, and the block's rows at `data`: into the block, or back.
void CopyArea(int16_t y, uint16_t rows, uint16_t column, uint16_t w, FarPtr data, bool save) {
  const FarPtr screen = ScreenAt(y, column);
  CopyRows(save ? data : screen, save ? screen : data, w, rows, save ? kWalkSrc : kWalkDst);
}

}  // namespace

void FillRows(int16_t y, uint16_t column, uint16_t n, uint16_t rows, uint8_t v) {
  FarFillRows(ScreenAt(y, column), n, rows, Display.last_bank, v);
}

// 1.10 takes pixel columns with an exclusive right bound and compares the
// rows as unsigned numbers; 1.30 takes inclusive cell columns and signed
// rows, and sets the map mask it needs first.
void ClearPixelRows(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!HasGraphicsMode()) return;
  if constexpr (kVersion == 110) {
    if ((uint16_t)y1 > (uint16_t)y2) return;
    ClearBand(CellOf(x1), CellOf(x2), y1, (uint16_t)(y2 - y1 + 1));
  } else {
    if (Display.planar) SetMapMask(kAllPlanes);  // sequencer map mask: all planes
    if (y1 > y2) return;
    ClearBand(x1, (int16_t)(x2 + 1), y1, (uint16_t)(y2 - y1 + 1));
  }
}

// On EGA/VGA the saved bytes are those of plane 0, one bit a pixel.
void SaveArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, FarPtr block) {
  const int16_t w = (int16_t)(CellOf(x2) - CellOf(x1));
  AreaHeader head = {(int16_t)(8 * w - 1), (int16_t)(y2 - y1)};
  NearToFar(block, &head, sizeof head);
  if (!HasGraphicsMode()) return;
  if (Display.planar) SetMapMask(kAllPlanes);  // sequencer map mask: all planes
  if (w <= 0 || y1 > y2) return;
  CopyArea(y1, (uint16_t)(y2 - y1 + 1), (uint16_t)CellOf(x1), (uint16_t)w,
           MakeFar(block.seg, (uint16_t)(block.off + sizeof head)), true);
}

// Writes the saved rows back with their top-left corner at (x, y); on
// EGA/VGA into the planes of `colour`.
void RestoreArea(int16_t x, int16_t y, uint8_t colour, FarPtr block) {
  AreaHeader head;
  FarToNear(&head, block, sizeof head);
  if (!HasGraphicsMode()) return;
  if (Display.planar) SetMapMask(colour);  // sequencer map mask: the colour's planes
  if (head.width_code > 0 && head.height_code >= 0)
    CopyArea(y, (uint16_t)(head.height_code + 1), (uint16_t)CellOf(x),
             (uint16_t)(head.width_code / 8 + 1),
             MakeFar(block.seg, (uint16_t)(block.off + sizeof head)), false);
  if (Display.planar) SetMapMask(kAllPlanes);  // sequencer map mask: all planes
}

namespace {

// 1.10 walks the rows, as its saves and restores do: the fewest
// instructions a row on the interleaved layouts. Up: every pixel row below
// the top text row one text row up, in ascending order, so that each has
// moved on before it is overwritten. Down: one text row at a time from the
// bottom; a text row lands on the one below it, which has moved on already.
void MoveTextRows110(bool up) {
  const int16_t end = (int16_t)(kTextRowPixels * RowsPerPage());
  if (up) {
    if (end > kTextRowPixels) MoveRows(kTextRowPixels, 0, (uint16_t)(end - kTextRowPixels));
    return;
  }
  for (int16_t y = (int16_t)(end - 2 * kTextRowPixels); y >= 0; y = (int16_t)(y - kTextRowPixels))
    MoveRows(y, (int16_t)(y + kTextRowPixels), kTextRowPixels);
}

// 1.30, which saves and restores nothing, moves a text row one block a bank
// (a bank's rows of a text row land in one bank, one after the other) and
// links no walk of two sides: text rows 1 to n - 1 of the page to rows 0
// to n - 2, ascending, or rows 0 to n - 2 to rows 1 to n - 1, descending,
// n the rows per page, so that every text row has moved on before it is
// overwritten.
void MoveTextRows130(bool up) {
  if (Display.planar) SetMapMask(kAllPlanes);  // sequencer map mask: all planes
  const int16_t last = (int16_t)(kTextRowPixels * (RowsPerPage() - 1));
  const int16_t step = up ? (int16_t)-kTextRowPixels : kTextRowPixels;  // where a row goes
  int16_t from = up ? kTextRowPixels : (int16_t)(last - kTextRowPixels);
  for (int16_t n = last; n > 0; n = (int16_t)(n - kTextRowPixels), from = (int16_t)(from - step)) {
    uint16_t src = RowAt(from), dst = RowAt((int16_t)(from + step));
    for (uint16_t b = 0; b <= Display.bank_mask; ++b, src = NextRow(src), dst = NextRow(dst))
      FarMoveWithin(Display.window, dst, src,
                    (uint16_t)(RowsInBank(kTextRowPixels, b) * kRowBytes));
  }
}

}  // namespace

// The exposed text row is left as it was. On EGA/VGA the moves read plane 0
// and write the planes of the map mask (1.30 sets all of them).
void MoveTextRows(bool up) {
  if (!HasGraphicsMode()) return;
  if constexpr (kVersion == 110)
    MoveTextRows110(up);
  else
    MoveTextRows130(up);
}

// The move up, then the last text row and the pixel row below it cleared.
void ScrollTextUp() {
  MoveTextRows(true);
  const int16_t end = (int16_t)(kTextRowPixels * RowsPerPage());
  ClearPixelRows(0, (int16_t)(end - kTextRowPixels), 640, end);
}

// The move down, then the top text row cleared.
void ScrollTextDown() {
  MoveTextRows(false);
  ClearPixelRows(0, 0, 640, kTextRowPixels - 1);
}

// EGA/VGA: rows top to top + 15 in plane 1; CGA and Hercules: row top
// dotted, every second pixel lit from the second one of the row.
void DrawGround(int16_t top) {
  if (!HasGraphicsMode()) return;
  if (Display.planar) SetMapMask(2);  // sequencer map mask: plane 1
  FillRows(top, 0, (uint16_t)(Display.ground_rows * kRowBytes), 1, Display.ground);
}
