// framebuffer_ops.h — what the display asks of the backend's framebuffer
// code: character cells of 15 glyph rows drawn into a row, and rows of bytes
// walked through a framebuffer of 80-byte rows in banks 8192 bytes apart.
// The display owns the contract; each backend implements it in its
// backend_framebuffer.h (platform/dos in string moves and far_walks.S,
// platform/sim through the simulated memory). The same for both versions.
// Core (both targets) and platform boundary.
#pragma once
#include <stdint.h>

#include "platform/far.h"

constexpr uint16_t kRowBytes = 80;  // 640 pixels, one byte per cell column
constexpr uint16_t kBankBytes = 8192;

// Implemented by the backend, all static inline:
//   void FarDrawCellRun(const CellRunJob& job, const CellTables& tables,
//                       const uint8_t*& p, uint16_t& column);
//   void FarDrawBlankCells(const CellRunJob& job, uint16_t column, uint16_t n);
//     character cells into a framebuffer row, below; job and the tables must
//     be objects of static storage, and FS and GS are left undefined
//   void FarCopyRows(FarPtr dst, FarPtr src, uint16_t n, uint16_t rows, uint16_t last,
//                    uint8_t walking);
//   void FarFillRows(FarPtr dst, uint16_t n, uint16_t rows, uint16_t last, uint8_t v);
//     rows of bytes through a framebuffer, below; GS is left undefined

// A run of character cells drawn into one framebuffer row, each cell 15
// glyph rows of 1 byte (single) or 2 bytes (double) stored top to bottom:
// the job says where and from what.
struct CellRunJob {
  uint16_t window;        // +0  framebuffer segment
  uint16_t base;          // +2  offset of the row's top pixel row at column 0
  FarPtr font;            // +4  the font: its segment holds the single glyphs, and
                          //     the blank cells are the glyph at this address
  FarPtr glyphs;          // +8  double glyph i: 30 bytes at glyphs + 30 * i
  uint16_t glyph_count;   // +12 double glyphs from this index on are the caller's
  const uint16_t* steps;  // 14 steps between a single's rows, then 14 of a double's,
                          // each counted from the byte behind the stored ones, then
                          // their sum + 14 (from a cell's top row to its bottom row)
};

// What FarDrawCellRun knows of every byte value b: its class, the offset
// of its single glyph in the font's segment, and for a lead byte the part
// of a double glyph's index it gives (the index is leads[lead] + trail, in
// 16 bits).
struct CellTables {
  uint8_t classes[256];   // +0
  uint16_t singles[256];  // +256
  uint16_t leads[256];    // +768
};
// Classes of byte values for FarDrawCellRun.
constexpr uint8_t kCellLead = 1;   // with a kCellTrail byte behind it, a double glyph
constexpr uint8_t kCellStop = 2;   // ends the run, left to the caller
constexpr uint8_t kCellTrail = 4;  // may follow a lead byte as its partner

// FarDrawCellRun(job, tables, p, column) draws from the bytes at p, from
// cell column `column`, until column 80 or a byte it leaves to the caller,
// and returns p and column there. A byte of class kCellStop is left; a lead
// byte followed by a kCellTrail byte is the double glyph of index
// leads[lead] + trail unless that index is at or past glyph_count or the
// cell is column 79, both left; every other byte b is its single glyph, at
// offset singles[b] of the font's segment.
// FarDrawBlankCells draws the single glyph at font into n cells from
// `column`.

// A walk over rows of bytes: FarCopyRows(dst, src, n, rows, last, walking)
// copies `rows` rows of n bytes from src to dst (each row in ascending
// order, the rows in turn), FarFillRows(dst, n, rows, last, v) fills the
// rows of dst with v; a count of 0 is 65536 rows. A side named in
// `walking` (one side of a copy or both) walks a framebuffer of
// 80-byte rows in banks 8192 bytes apart whose last bank lies at offset
// `last` (0 for a single bank): the next row begins one bank on, or from a
// row that begins at or past `last`, back at bank 0 one 80-byte row on.
// Any other side runs on, row after row.
constexpr uint8_t kWalkDst = 1;
constexpr uint8_t kWalkSrc = 2;

#include "backend_framebuffer.h"
