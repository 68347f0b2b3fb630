// text_line.cpp — draws one line of text into one row of character cells:
// single-width characters from the FontBlock, double-width GlyphCodes from
// the GlyphTable, TABs to the next multiple of 8. Core (both targets);
// memory only through platform/far.h and display/framebuffer_ops.h.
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

// What the cell runs know of every byte value: its class (lead bytes, the
// bytes that end a run, which this file draws: the line end and TAB, and
// the bytes that may pair with a lead byte), its single glyph in the
// FontBlock in use and its share of a GlyphCode's index (formed in 16 bits:
// a trail byte below the lead range makes the index wrap far past any count).
CellTables g_tables;
FarPtr g_tables_font = {0xFFFF, 0xFFFF};
CellRunJob g_run;

const CellTables& Tables() {
  if (g_tables_font.off == FontBlock.off && g_tables_font.seg == FontBlock.seg) return g_tables;
  g_tables_font = FontBlock;
  for (uint16_t b = 0; b < 256; ++b) {
    uint8_t c = 0;
    if (IsLead((uint8_t)b)) c |= kCellLead;
    if (b == kEnd || b == kTab) c |= kCellStop;
    if (OpensGlyphCode(kFirstLeadByte, (uint8_t)b)) c |= kCellTrail;
    g_tables.classes[b] = c;
    g_tables.singles[b] = (uint16_t)(FontBlock.off + b * kCellRows);
    g_tables.leads[b] = (uint16_t)((b - kFirstLeadByte) * kCodesPerLead - kFirstLeadByte);
  }
  return g_tables;
}

// Draws the window's cells from cell column `column` in the text row at
// pixel row y; returns the column after them. With `fill` (1.30, a line in
// colour 15) the cells from the line's end to column 79 are drawn blank.
// The cell runs draw every single and double glyph; what they leave is
// handled here: the line end, TAB, a GlyphCode without a bitmap (the box)
// and one that would start in column 79 (the end of the line).
uint16_t DrawCells(const uint8_t* w, uint16_t column, int16_t y, bool fill) {
  const CellTables& tables = Tables();
  const uint16_t base = RowAt(y);
  g_run = CellRunJob{Display.window, base,       FontBlock,
                     GlyphTable,     GlyphCount, StepsOfRow(y).single};
  for (;;) {
    FarDrawCellRun(g_run, g_tables, w, column);
    if (column >= kColumns || *w == kEnd) break;
    if (tables.classes[*w] & kCellLead) {  // a GlyphCode the run left
      if (column == kColumns - 1) break;   // no room for its right half
      WriteMissingGlyph(base, column);
      column = (uint16_t)(column + 2);
      w += 2;
    } else {  // TAB: to the next multiple of 8; 1.30 blanks the cells it passes
      uint16_t stop = (uint16_t)((column | (kTabColumns - 1)) + 1);
      if constexpr (kVersion == 130) FarDrawBlankCells(g_run, column, (uint16_t)(stop - column));
      column = stop;
      ++w;
    }
  }
  if (fill && column < kColumns) FarDrawBlankCells(g_run, column, (uint16_t)(kColumns - column));
  return column;
}

// 1.10 puts the mask back to 15 after the line; 1.30 leaves it at the
// colour.
void DrawWindow(int16_t x, int16_t y, uint8_t colour, const uint8_t* w) {
  if (Display.planar) SetMapMask(colour);  // sequencer map mask: the colour's planes
  DrawCells(w, (uint16_t)CellOf(x), y, kVersion == 130 && colour == kTextColour);
  if (kVersion == 110 && Display.planar) SetMapMask(kAllPlanes);  // sequencer map mask: all planes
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
