// backend_framebuffer.h (sim) — the framebuffer operations of
// display/framebuffer_ops.h on the simulated PC, through its block
// operations and memory (backend_far.h). Host side of the platform boundary; included by
// display/framebuffer_ops.h only.
#pragma once
#include <stdint.h>

// The row walks, row after row through the block operations.
namespace sim {
inline uint16_t NextRowOf(uint16_t off, uint16_t n, uint16_t last, bool walks) {
  if (!walks) return (uint16_t)(off + n);
  return off >= last ? (uint16_t)(off - last + kRowBytes) : (uint16_t)(off + kBankBytes);
}
}  // namespace sim

static inline void FarCopyRows(FarPtr d, FarPtr s, uint16_t n, uint16_t rows, uint16_t last,
                               uint8_t walking) {
  do {
    sim::MoveBytes(d.seg, d.off, s.seg, s.off, n);
    d.off = sim::NextRowOf(d.off, n, last, walking & kWalkDst);
    s.off = sim::NextRowOf(s.off, n, last, walking & kWalkSrc);
  } while (--rows);
}

static inline void FarFillRows(FarPtr d, uint16_t n, uint16_t rows, uint16_t last, uint8_t v) {
  do {
    sim::FillBytes(d.seg, d.off, v, n);
    d.off = sim::NextRowOf(d.off, n, last, true);
  } while (--rows);
}

// The cell runs, byte by byte through the simulated memory.
static inline sim::CellTarget CellTargetOf(const CellRunJob& job) {
  return sim::CellTarget{job.window, job.base, job.steps, job.font};
}

static inline void FarDrawCellRun(const CellRunJob& job, const CellTables& tables,
                                  const uint8_t*& p, uint16_t& column) {
  const sim::CellTarget target = CellTargetOf(job);
  while (column < 80) {
    uint8_t b = p[0], c = tables.classes[b];
    if (c & kCellStop) return;
    if ((c & kCellLead) && (tables.classes[p[1]] & kCellTrail)) {
      uint16_t index = (uint16_t)(tables.leads[b] + p[1]);
      if (column == 79 || index >= job.glyph_count) return;
      sim::StoreCell(target, column,
                     FarPtr{(uint16_t)(job.glyphs.off + index * 30), job.glyphs.seg}, 2);
      p += 2;
      column = (uint16_t)(column + 2);
    } else {
      sim::StoreCell(target, column, FarPtr{tables.singles[b], job.font.seg}, 1);
      ++p;
      ++column;
    }
  }
}

static inline void FarDrawBlankCells(const CellRunJob& job, uint16_t column, uint16_t n) {
  sim::StoreBlankCells(CellTargetOf(job), column, n);
}
