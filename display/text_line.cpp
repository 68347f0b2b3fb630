// text_line.cpp — draws one line of text into one row of character cells:
// single-width characters from the FontBlock, double-width GlyphCodes from
// the GlyphTable, TABs to the next multiple of 8. Core (both targets);
// memory only through platform/far.h.
//
// The line is first copied into a private window of 80 bytes with the line
// end behind it, so drawing never reads past the line's end or the 80 bytes.
// What the format leaves open is settled so that nothing is read outside the
// font, the glyph table or the window, and nothing is written outside the
// row's 80 bytes:
//   - a lead byte whose partner would be the line end (1.10) or lies outside
//     the copied bytes (1.30) is drawn from its own FontBlock cell;
//   - a GlyphCode at or past GlyphCount is drawn as a hollow box;
//   - nothing is drawn from column 80 on, and a double glyph that would start
//     in column 79 ends the line there (1.30's colour-15 fill blanks it).
#include "display/cell_writers.h"
#include "display/framebuffer.h"
#include "payload/payload.h"

namespace {

constexpr uint8_t kWindowBytes = 80;
constexpr uint8_t kEnd = (uint8_t)kLineEnd;
constexpr uint8_t kTab = 9;
constexpr uint8_t kTabColumns = 8;
constexpr uint8_t kTextColour = 15;  // 1.30 fills the rest of a row drawn in it

bool IsLead(uint8_t b) { return (uint8_t)(b - kFirstLeadByte) <= kLastLeadByte - kFirstLeadByte; }

// 1.10 pairs a lead byte with whatever follows it but the line end; 1.30
// only with a second lead byte.
bool OpensGlyphCode(uint8_t b, uint8_t next) {
  if (!IsLead(b)) return false;
  if constexpr (kVersion == 110) return next != kEnd;
  return IsLead(next);
}

FarPtr FontCell(uint8_t b) {
  return MakeFar(FontBlock.seg, (uint16_t)(FontBlock.off + b * kCellRows));
}

// The glyph index in 16 bits: a trail byte below the lead range makes it
// wrap far past any count.
void DrawGlyphCode(uint16_t base, uint16_t column, uint8_t lead, uint8_t trail, CellWriter dual) {
  uint16_t index = (uint16_t)((lead - kFirstLeadByte) * kCodesPerLead + (trail - kFirstLeadByte));
  if (index >= GlyphCount) return WriteMissingGlyph(base, column);
  dual(base, column, MakeFar(GlyphTable.seg, (uint16_t)(GlyphTable.off + index * kGlyphBytes)));
}

// The column after a TAB at `column`; 1.30 draws the cells it passes blank.
uint16_t Tab(uint16_t base, uint16_t column, CellWriter single) {
  uint16_t stop = (uint16_t)(column - column % kTabColumns + kTabColumns);
  if constexpr (kVersion == 130)
    for (; column < stop; ++column) single(base, column, FontCell(0));
  return stop;
}

// Draws the window's cells from `column`; returns the column after them.
uint16_t DrawCells(const uint8_t* w, uint16_t column, uint16_t base,
                   const CellWriterPair* writers) {
  uint8_t pos = 0;
  while (w[pos] != kEnd && column < kColumns) {
    uint8_t b = w[pos];
    if (OpensGlyphCode(b, w[pos + 1])) {
      if (column == kColumns - 1) break;  // no room for its right half
      DrawGlyphCode(base, column, b, w[pos + 1], writers->dual);
      column = (uint16_t)(column + 2);
      pos = (uint8_t)(pos + 2);
    } else if (b == kTab) {
      column = Tab(base, column, writers->single);
      ++pos;
    } else {
      writers->single(base, column++, FontCell(b));
      ++pos;
    }
  }
  return column;
}

// 1.10 dispatches on the kind for every line and puts the mask back to 15;
// 1.30 uses the pair of the mode entry and leaves the mask at the colour.
void DrawWindow(int16_t x, int16_t y, uint8_t colour, const uint8_t* w) {
  uint16_t base = RowOffset(AdapterKind, y);
  if (IsPlanar()) SetMapMask(colour);  // sequencer map mask: the colour's planes
  if constexpr (kVersion == 110) {
    DrawCells(w, (uint16_t)(x / 8), base, CellWritersFor(AdapterKind));
    if (IsPlanar()) SetMapMask(kAllPlanes);  // sequencer map mask: all planes
  } else {
    uint16_t column = DrawCells(w, (uint16_t)x, base, InstalledCellWriters);
    if (colour == kTextColour)
      for (; column < kColumns; ++column) InstalledCellWriters->single(base, column, FontCell(0));
  }
}

}  // namespace

// 1.10 copies up to and including the CR, 1.30 up to and including the
// NUL, at most 80 bytes either way; the line end at position 80 stops a
// line that has none within them.
void DrawTextLine(int16_t x, int16_t y, uint8_t colour, FarPtr line) {
  if (!HasGraphicsMode()) return;
  uint8_t w[kWindowBytes + 1];
  if constexpr (kVersion == 130) {
    CopyLine(line, w, kWindowBytes);
  } else {
    uint16_t k = FarFindByte(line, kEnd, kWindowBytes);
    FarToNear(w, line, k < kWindowBytes ? (uint16_t)(k + 1) : kWindowBytes);
  }
  w[kWindowBytes] = kEnd;
  DrawWindow(x, y, colour, w);
}

void DrawNearText(int16_t x, int16_t y, uint8_t colour, const char* text) {
  if (!HasGraphicsMode()) return;
  uint8_t w[kWindowBytes + 1];
  uint8_t n = 0;
  while (n < kWindowBytes && (w[n] = (uint8_t)text[n]) != kEnd) ++n;
  w[kWindowBytes] = kEnd;
  DrawWindow(x, y, colour, w);
}
