// raster.cpp — the raw operations on whole bytes of whole pixel rows:
// clearing a band, in 1.10 saving and restoring a rectangle and scrolling
// the text area by one text row, and the status line's ground. Core (both
// targets); memory and ports only through platform/.
//
// Every operation writes whole bytes with block fills and block moves, never
// pixel by pixel: whole rows of the screen one block a bank, any other
// band row by row. None writes a window for a kind without a graphics mode.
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

// True when pixel rows y to y + rows - 1 all lie on the screen, where a
// bank's rows follow one another without gaps.
bool OnScreen(int16_t y, uint32_t rows) {
  return y >= 0 && rows > 0 && (uint32_t)y + rows <= (uint32_t)Screen.bottom + 1;
}

// The number of the rows from y to y + rows - 1 that lie in the bank of
// row y + b, for b below the bank count.
uint16_t RowsInBank(uint16_t rows, uint16_t b) {
  return (uint16_t)((rows - b + Display.bank_mask) >> Display.bank_shift);
}

// Zeroes cell columns first to end - 1 of `rows` pixel rows from y. The
// rows are counted in 32 bits, so a band of 65536 rows ends too. Whole rows
// on the screen are one fill a bank, any other band one fill a row.
void ClearBand(int16_t first, int16_t end, int16_t y, uint32_t rows) {
  if (end <= first) return;  // an empty or reversed band clears nothing
  const bool whole = first == 0 && end == kRowBytes && OnScreen(y, rows);
  const uint32_t fills = whole ? Display.bank_mask + 1u : rows;
  for (uint32_t i = 0; i < fills && i < rows; ++i)
    FarFill(ScreenAt((int16_t)(y + i), (uint16_t)first), 0,
            whole ? (uint16_t)(RowsInBank((uint16_t)rows, (uint16_t)i) * kRowBytes)
                  : (uint16_t)(end - first));
}

// Moves the 15 pixel rows of the text row at pixel row `from` to pixel row
// `to`, which does not overlap it: one block move for each bank, since the
// rows of one bank land in one bank, one after the other.
void MoveTextRow(int16_t from, int16_t to) {
  for (uint16_t b = 0; b <= Display.bank_mask; ++b)
    FarMove(ScreenAt((int16_t)(to + b), 0), ScreenAt((int16_t)(from + b), 0),
            (uint16_t)(RowsInBank(kTextRowPixels, b) * kRowBytes));
}

// Copies `rows` rows of w bytes between the screen from row y, cell column
// `column`, and the block's rows at `data`: into the block, or back. Whole
// rows of the linear EGA/VGA image are one block move.
void CopyArea(int16_t y, uint32_t rows, uint16_t column, uint16_t w, FarPtr data, bool save) {
  if (Display.planar && column == 0 && w == kRowBytes && OnScreen(y, rows)) {
    w = (uint16_t)(rows * kRowBytes);
    rows = 1;
  }
  for (uint32_t i = 0; i < rows; ++i, data.off = (uint16_t)(data.off + w)) {
    FarPtr screen = ScreenAt((int16_t)(y + i), column);
    FarMove(save ? data : screen, save ? screen : data, w);
  }
}

}  // namespace

// 1.10 takes pixel columns with an exclusive right bound and compares the
// rows as unsigned numbers; 1.30 takes inclusive cell columns and signed
// rows, and sets the map mask it needs first.
void ClearPixelRows(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  if (!HasGraphicsMode()) return;
  if constexpr (kVersion == 110) {
    if ((uint16_t)y1 > (uint16_t)y2) return;
    ClearBand(CellOf(x1), CellOf(x2), y1, (uint32_t)((uint16_t)y2 - (uint16_t)y1) + 1);
  } else {
    if (Display.planar) SetMapMask(kAllPlanes);  // sequencer map mask: all planes
    if (y1 > y2) return;
    ClearBand(x1, (int16_t)(x2 + 1), y1, (uint32_t)(y2 - y1) + 1);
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
  CopyArea(y1, (uint32_t)(y2 - y1) + 1, (uint16_t)CellOf(x1), (uint16_t)w,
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
    CopyArea(y, (uint32_t)head.height_code + 1, (uint16_t)CellOf(x),
             (uint16_t)(head.width_code / 8 + 1),
             MakeFar(block.seg, (uint16_t)(block.off + sizeof head)), false);
  if (Display.planar) SetMapMask(kAllPlanes);  // sequencer map mask: all planes
}

// Up: text rows 1 to n - 1 of the page to rows 0 to n - 2, ascending; down:
// rows 0 to n - 2 to rows 1 to n - 1, descending, n the rows per page; so
// every text row has moved on before it is overwritten. The exposed text
// row is left as it was. On EGA/VGA the moves read plane 0 and write the
// planes of the map mask (1.30 sets all of them).
void MoveTextRows(bool up) {
  if (!HasGraphicsMode()) return;
  if constexpr (kVersion != 110)
    if (Display.planar) SetMapMask(kAllPlanes);  // sequencer map mask: all planes
  const int16_t last = (int16_t)(kTextRowPixels * (RowsPerPage() - 1));
  const int16_t step = up ? (int16_t)-kTextRowPixels : kTextRowPixels;  // where a row goes
  int16_t from = up ? kTextRowPixels : (int16_t)(last - kTextRowPixels);
  for (int16_t n = last; n > 0; n = (int16_t)(n - kTextRowPixels), from = (int16_t)(from - step)) {
    uint16_t src = RowAt(from), dst = RowAt((int16_t)(from + step));
    for (uint16_t b = 0; b <= Display.bank_mask; ++b, src = NextRow(src), dst = NextRow(dst))
      FarMoveWithin(Display.window, dst, src, (uint16_t)(RowsInBank(kTextRowPixels, b) * kRowBytes));
  }
}

// Then the last text row and the pixel row below it are cleared.
void ScrollTextUp() {
  MoveTextRows(true);
  const int16_t end = (int16_t)(kTextRowPixels * RowsPerPage());
  ClearPixelRows(0, (int16_t)(end - kTextRowPixels), 640, end);
}

// Then the top text row is cleared.
void ScrollTextDown() {
  MoveTextRows(false);
  ClearPixelRows(0, 0, 640, kTextRowPixels - 1);
}

// EGA/VGA: rows top to top + 15 in plane 1; CGA and Hercules: row top
// dotted, every second pixel lit from the second one of the row.
void DrawGround(int16_t top) {
  if (!HasGraphicsMode()) return;
  if (Display.planar) SetMapMask(2);  // sequencer map mask: plane 1
  FarFill(ScreenAt(top, 0), Display.ground, (uint16_t)(Display.ground_rows * kRowBytes));
}
