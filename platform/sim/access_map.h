// access_map.h — the fast path of the access checks, inlined into the
// simulated memory's loops: one byte of a map per byte outside the adapter
// windows, and inside them the framebuffer shown now (worked out again only
// after a change of mode) with the write limits. access_checks.cpp keeps the
// maps and reports the faults. Host side, internal to platform/sim.
#pragma once
#include <stdint.h>

#include "pc.h"

namespace sim {

constexpr uint8_t kMayRead = 1;
constexpr uint8_t kMayWrite = 2;
constexpr uint32_t kWindowBytes = kWindowsEnd - kEgaWindow;

extern uint8_t g_allowed[kMemoryBytes];  // kMayRead | kMayWrite, outside the windows
extern uint8_t g_limit[kWindowBytes];    // 1: LimitWrites allows a write there

void LearnFramebuffer();  // sets pc.checks.framebuffer from the PC's state

// Whether byte a of the framebuffer lies in the cells the limit allows.
inline bool InCells(const FramebufferSpan& fb, uint32_t a) {
  const CellRect& c = pc.checks.cells;
  uint32_t off = a - fb.start, row, column;
  if (fb.banks == kTextPage) return false;
  if (fb.banks == 0) {
    row = off / 80;
    column = off % 80;
  } else {
    uint32_t in_bank = off & 8191;
    row = in_bank / 80 * (uint32_t)fb.banks + (off >> 13);
    column = in_bank % 80;
  }
  return (int)column >= c.column0 && (int)column < c.column1 && (int)row >= c.row0 &&
         (int)row < c.row1;
}

inline bool WindowAllowed(uint32_t a, bool write) {
  AccessChecks& c = pc.checks;
  if (!c.framebuffer_known) LearnFramebuffer();
  if (a < c.framebuffer.start || a >= c.framebuffer.end) return false;
  if (!write) return true;
  if (c.writes_limited && !g_limit[a - kEgaWindow]) return false;
  return !c.cells_limited || InCells(c.framebuffer, a);
}

inline bool Allowed(uint32_t a, bool write) {
  if (a - kEgaWindow < kWindowBytes) return WindowAllowed(a, write);
  return a < kMemoryBytes && (g_allowed[a] & (write ? kMayWrite : kMayRead));
}

void ReportFault(uint32_t linear, bool write);

inline void Check(uint32_t linear, bool write) {
  if (pc.checks.on && !Allowed(linear, write)) ReportFault(linear, write);
}

}  // namespace sim
