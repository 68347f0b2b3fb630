// far.h — real-mode far addresses and the two segment windows the core reads
// and writes through. Platform boundary: the backend supplies backend_far.h
// (inline accessors), this header adds what is built on them once.
//
// Convention: FS is the destination window (framebuffers, heap blocks being
// written), GS the source window (font, glyphs, text). Compiled code never
// touches FS or GS itself, so a value loaded stays until the next Set call.
#pragma once
#include <stdint.h>

struct FarPtr {
  uint16_t off;
  uint16_t seg;
};

inline FarPtr MakeFar(uint16_t seg, uint16_t off) { return FarPtr{off, seg}; }
inline uint32_t Linear(FarPtr p) { return ((uint32_t)p.seg << 4) + p.off; }

// The same byte with an offset of 0 to 15: up to 65520 bytes can then be
// reached by advancing the offset alone.
inline FarPtr Normalise(FarPtr p) {
  return FarPtr{(uint16_t)(p.off & 15), (uint16_t)(p.seg + (p.off >> 4))};
}

// The normalised address `bytes` further on (bytes below 1 MiB).
inline FarPtr FarAdvance(FarPtr p, uint32_t bytes) {
  uint32_t s = (uint32_t)p.off + bytes;
  return FarPtr{(uint16_t)(s & 15), (uint16_t)(p.seg + (s >> 4))};
}

// Backend accessors, all static inline:
//   void SetFs(uint16_t seg);  uint8_t ReadFs8(uint16_t off);
//   void WriteFs8(uint16_t off, uint8_t v);  void WriteFs16(uint16_t off, uint16_t v);
//   void SetGs(uint16_t seg);  uint8_t ReadGs8(uint16_t off);  uint16_t ReadGs16(uint16_t off);
//   void FarFill(FarPtr dst, uint8_t v, uint16_t n);      whole bytes, string stores
//   void FarMove(FarPtr dst, FarPtr src, uint16_t n);     ascending, string moves
//   void FarMoveWithin(uint16_t seg, uint16_t dst, uint16_t src, uint16_t n);
//     the same between two offsets of one segment (a framebuffer's rows)
//   void FarToNear(void* dst, FarPtr src, uint16_t n);
//   void NearToFar(FarPtr dst, const void* src, uint16_t n);
//   uint16_t FarFindByte(FarPtr p, uint8_t v, uint16_t n);  first v, or n
//   uint16_t FarFindEvery(FarPtr p, uint16_t n, uint8_t v, FarPtr* out, uint16_t room,
//                         uint16_t& scanned);
//     the normalised address behind each v among the n bytes from p, into
//     out, at most room of them; returns how many, and in scanned the bytes
//     looked at: up to the last v stored when out is full, else n
//   uint16_t FarFindEveryPair(FarPtr p, uint16_t n, uint8_t v, uint8_t w, FarPtr* out,
//                             uint16_t room, uint16_t& scanned);
//     the same for each v among the n bytes whose next byte is w (which may
//     lie behind them), storing the address two bytes behind the v in p's
//     segment, not normalised
//   void FarDrawCellRun(const CellRunJob& job, const CellTables& tables,
//                       const uint8_t*& p, uint16_t& column);
//   void FarDrawBlankCells(const CellRunJob& job, uint16_t column, uint16_t n);
//     character cells into a framebuffer row, below; job and the tables must
//     be objects of static storage, and FS and GS are left undefined
//   void FarCopyRows(FarPtr dst, FarPtr src, uint16_t n, uint16_t rows, uint16_t last,
//                    uint8_t walking);
//   void FarFillRows(FarPtr dst, uint16_t n, uint16_t rows, uint16_t last, uint8_t v);
//     rows of bytes through a framebuffer, below; GS is left undefined
//   constexpr bool kDosLoadsImage: true where DOS loaded the program image,
//     false on the simulated PC (no program loader; see viewer start-up).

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

#include "backend_far.h"

inline uint8_t FarPeek(FarPtr p) {
  SetGs(p.seg);
  return ReadGs8(p.off);
}
inline uint16_t FarPeekWord(FarPtr p) {
  SetGs(p.seg);
  return ReadGs16(p.off);
}
inline void FarPoke(FarPtr p, uint8_t v) {
  SetFs(p.seg);
  WriteFs8(p.off, v);
}
inline void FarPokeWord(FarPtr p, uint16_t v) {
  SetFs(p.seg);
  WriteFs16(p.off, v);
}
