// backend_framebuffer.h (DOS) — the framebuffer operations of
// display/framebuffer_ops.h in real mode: cell runs as inline string moves,
// row walks as calls into far_walks.S. Real-mode side of the platform
// boundary; included by display/framebuffer_ops.h only.
#pragma once
#include <stdint.h>

// The row walks, in far_walks.S: one entry a way of walking, so
// that a stub links only those it uses (where `walking` is a constant, the
// one call it names).
static inline uint32_t FarWord(FarPtr p) { return (uint32_t)p.seg << 16 | p.off; }

static inline void FarCopyRows(FarPtr dst, FarPtr src, uint16_t n, uint16_t rows, uint16_t last,
                               uint8_t walking) {
  uint32_t a = FarWord(dst), d = FarWord(src);
#define WALK_CALL(entry)                                           \
  asm volatile("calll " entry                                      \
               : "+a"(a), "+d"(d), "+c"(n), "+b"(rows), "+D"(last) \
               :                                                   \
               : "esi", "memory", "cc")
  if (walking == (kWalkDst | kWalkSrc))
    WALK_CALL("FarWalkBoth");
  else if (walking == kWalkSrc)
    WALK_CALL("FarWalkSource");
  else
    WALK_CALL("FarWalkDestination");
#undef WALK_CALL
}

static inline void FarFillRows(FarPtr dst, uint16_t n, uint16_t rows, uint16_t last, uint8_t v) {
  uint32_t a = FarWord(dst), d = v;
  asm volatile("calll FarWalkFill"
               : "+a"(a), "+d"(d), "+c"(n), "+b"(rows), "+D"(last)
               :
               : "esi", "memory", "cc");
}

// The cell runs. One cell is 15 string moves from the glyph (FS:SI
// for a single, GS:SI for a double) to the framebuffer (ES:DI), with the
// row-to-row steps added from the table at BP, SS-relative like all our
// data: no loop and no dispatch inside a cell. Kept out of clang-format,
// which would scatter the rows.
// clang-format off
#define CELL_ROW(seg, s, k) \
  "movs" #s " %%" #seg ":(%%si), %%es:(%%di)\n\taddw " #k "(%%bp), %%di\n\t"
#define CELL_ROWS(seg, s, t)                                                                 \
  CELL_ROW(seg, s, t + 0) CELL_ROW(seg, s, t + 2) CELL_ROW(seg, s, t + 4)                    \
  CELL_ROW(seg, s, t + 6) CELL_ROW(seg, s, t + 8) CELL_ROW(seg, s, t + 10)                   \
  CELL_ROW(seg, s, t + 12) CELL_ROW(seg, s, t + 14) CELL_ROW(seg, s, t + 16)                 \
  CELL_ROW(seg, s, t + 18) CELL_ROW(seg, s, t + 20) CELL_ROW(seg, s, t + 22)                 \
  CELL_ROW(seg, s, t + 24) CELL_ROW(seg, s, t + 26) "movs" #s " %%" #seg ":(%%si), %%es:(%%di)\n\t"
// The job's fields by their place in CellRunJob.
#define JOB(field) "%c[job]+" #field

// BX walks the bytes while CX counts down the columns left to 80 (a cell
// takes as many columns as bytes; one left is no room for a double glyph);
// DI follows the framebuffer offset of the cell at BX, put back from a
// cell's last row to the next cell's first by the step sum behind the step
// table. The upper halves of ESI and EAX stay 0 where they index a table.
#define TAB(table) "%c[t]+" #table
static inline void FarDrawCellRun(const CellRunJob& job, const CellTables& tables,
                                  const uint8_t*& p, uint16_t& column) {
  const uint16_t start = (uint16_t)(uintptr_t)p;
  uint16_t bx = start, cx = (uint16_t)(80 - column), di = (uint16_t)(job.base + column),
           ax = (uint16_t)(uintptr_t)job.steps;
  if (column >= 80) return;
  asm volatile(
      "pushw %%bp\n\tpushw %%es\n\tmovw %%ax, %%bp\n\t"
      "movw " JOB(0) ", %%es\n\tmovw " JOB(6) ", %%fs\n\tmovw " JOB(10) ", %%gs\n"
      "1:\tmovzbl (%%bx), %%esi\n\ttestb $3, " TAB(0) "(%%si)\n\tjnz 3f\n"
      "2:\tmovw " TAB(256) "(,%%esi,2), %%si\n\t" CELL_ROWS(fs, b, 0)
      "subw 56(%%bp), %%di\n\tincw %%bx\n\tloop 1b\n\tjmp 9f\n"
      "3:\ttestb $2, " TAB(0) "(%%si)\n\tjnz 9f\n\t"
      "movzbl 1(%%bx), %%eax\n\ttestb $4, " TAB(0) "(%%eax)\n\tjz 2b\n\t"
      "cmpw $1, %%cx\n\tje 9f\n\t"  // column 79
      "addw " TAB(768) "(,%%esi,2), %%ax\n\tcmpw " JOB(12) ", %%ax\n\tjae 9f\n\t"
      "imulw $30, %%ax, %%si\n\taddw " JOB(8) ", %%si\n\t" CELL_ROWS(gs, w, 28)
      "subw 56(%%bp), %%di\n\taddw $2, %%bx\n\tsubw $2, %%cx\n\tjnz 1b\n"
      "9:\tpopw %%es\n\tpopw %%bp"
      : "+b"(bx), "+a"(ax), "+D"(di), "+c"(cx)
      : [job] "i"(&job), [t] "i"(&tables)
      : "esi", "memory", "cc");
  p = (const uint8_t*)(uintptr_t)bx;
  column = (uint16_t)(column + (bx - start));
}
#undef TAB

// One string fill a glyph row: row r of every cell is the byte at font + r,
// stored four at a time (a blank cell costs a quarter of a store a row), the
// rows stepped as in a cell, from the byte behind the filled ones. DL and DH
// hold the double words and the odd bytes of a row, BX the bytes less one,
// the upper half of EBX the rows left after this one (14 of the 15 at first).
static inline void FarDrawBlankCells(const CellRunJob& job, uint16_t column, uint16_t n) {
  uint16_t di = (uint16_t)(job.base + column), dx = n, ax = (uint16_t)(uintptr_t)job.steps;
  if (n == 0) return;
  asm volatile(
      "pushw %%bp\n\tpushw %%es\n\tmovw %%ax, %%bp\n\t"
      "movw " JOB(0) ", %%es\n\tmovw " JOB(6) ", %%fs\n\tmovw " JOB(4) ", %%si\n\t"
      "movl $0xE0000, %%ebx\n\tleaw -1(%%edx), %%bx\n\tmovb %%dl, %%dh\n\t"
      "shrb $2, %%dl\n\tandb $3, %%dh\n\tcld\n"
      "1:\tmovzbl %%fs:(%%si), %%eax\n\timull $0x01010101, %%eax\n\tincw %%si\n\t"
      "movzbw %%dl, %%cx\n\trep stosl\n\tmovzbw %%dh, %%cx\n\trep stosb\n\t"
      "subw %%bx, %%di\n\taddw (%%bp), %%di\n\taddw $2, %%bp\n\t"
      "subl $0x10000, %%ebx\n\tjnc 1b\n\t"
      "popw %%es\n\tpopw %%bp"
      : "+D"(di), "+d"(dx), "+a"(ax)
      : [job] "i"(&job)
      : "ebx", "ecx", "esi", "memory", "cc");
}
#undef JOB
#undef CELL_ROWS
#undef CELL_ROW
// clang-format on
