// backend_far.h (sim) — the far-memory accessors of far.h on the simulated
// PC. Every byte goes through the simulated memory, so the EGA/VGA planes and
// the windows no adapter decodes behave as on the machine. Host side of the
// platform boundary; included by platform/far.h only (it needs FarPtr).
//
// Offsets wrap within the 64 KiB of their segment, as 16-bit string
// instructions do.
#pragma once
#include <stdint.h>

namespace sim {

struct SegmentWindows {
  uint16_t fs;  // destination window
  uint16_t gs;  // source window
};
SegmentWindows& Windows();

uint8_t MemRead(uint32_t linear);
void MemWrite(uint32_t linear, uint8_t v);

inline uint32_t WindowByte(uint16_t seg, uint16_t off) { return ((uint32_t)seg << 4) + off; }

// Where the cells of a run go (the fields of the display's CellRunJob the
// memory needs): the framebuffer segment, the row's offset at column 0, the
// steps between glyph rows (14 of a single, 14 of a double), the blank glyph.
struct CellTarget {
  uint16_t window;
  uint16_t base;
  const uint16_t* steps;
  FarPtr font;
};
// One cell's glyph of `width` bytes a row, or n blank cells, stored from `column`.
void StoreCell(const CellTarget& target, uint16_t column, FarPtr glyph, uint8_t width);
void StoreBlankCells(const CellTarget& target, uint16_t column, uint16_t n);

}  // namespace sim

// No program loader on the host: the viewer reads its initialised settings itself.
constexpr bool kDosLoadsImage = false;

static inline void SetFs(uint16_t seg) { sim::Windows().fs = seg; }
static inline void SetGs(uint16_t seg) { sim::Windows().gs = seg; }

static inline uint8_t ReadFs8(uint16_t off) {
  return sim::MemRead(sim::WindowByte(sim::Windows().fs, off));
}
static inline void WriteFs8(uint16_t off, uint8_t v) {
  sim::MemWrite(sim::WindowByte(sim::Windows().fs, off), v);
}
static inline void WriteFs16(uint16_t off, uint16_t v) {
  WriteFs8(off, (uint8_t)v);
  WriteFs8((uint16_t)(off + 1), (uint8_t)(v >> 8));
}
static inline uint8_t ReadGs8(uint16_t off) {
  return sim::MemRead(sim::WindowByte(sim::Windows().gs, off));
}
static inline uint16_t ReadGs16(uint16_t off) {
  return (uint16_t)(ReadGs8(off) | (ReadGs8((uint16_t)(off + 1)) << 8));
}

// The block operations run inside the simulated PC, byte by byte through
// its memory and checks; the offsets wrap within their segment.
namespace sim {
void FillBytes(uint16_t seg, uint16_t off, uint8_t v, uint16_t n);
void MoveBytes(uint16_t dst_seg, uint16_t dst_off, uint16_t src_seg, uint16_t src_off, uint16_t n);
void ReadBytes(uint8_t* dst, uint16_t seg, uint16_t off, uint16_t n);
void WriteBytes(uint16_t seg, uint16_t off, const uint8_t* src, uint16_t n);
uint16_t FindByte(uint16_t seg, uint16_t off, uint8_t v, uint16_t n);
}  // namespace sim

static inline void FarFill(FarPtr dst, uint8_t v, uint16_t n) {
  sim::FillBytes(dst.seg, dst.off, v, n);
}

// Ascending, byte by byte: an overlapping move upwards repeats the first
// bytes, exactly as `rep movsb` does.
static inline void FarMove(FarPtr dst, FarPtr src, uint16_t n) {
  sim::MoveBytes(dst.seg, dst.off, src.seg, src.off, n);
}

static inline void FarMoveWithin(uint16_t seg, uint16_t dst, uint16_t src, uint16_t n) {
  sim::MoveBytes(seg, dst, seg, src, n);
}

static inline void FarToNear(void* dst, FarPtr src, uint16_t n) {
  sim::ReadBytes((uint8_t*)dst, src.seg, src.off, n);
}

static inline void NearToFar(FarPtr dst, const void* src, uint16_t n) {
  sim::WriteBytes(dst.seg, dst.off, (const uint8_t*)src, n);
}

static inline uint16_t FarFindEvery(FarPtr p, uint16_t n, uint8_t v, FarPtr* out, uint16_t room,
                                    uint16_t& scanned) {
  uint16_t stored = 0, i = 0;
  while (stored < room && i < n) {
    uint16_t k = sim::FindByte(p.seg, (uint16_t)(p.off + i), v, (uint16_t)(n - i));
    i = (uint16_t)(i + k);
    if (i >= n) break;
    uint16_t o = (uint16_t)(p.off + ++i);
    out[stored++] = FarPtr{(uint16_t)(o & 15), (uint16_t)(p.seg + (o >> 4))};
  }
  scanned = i;
  return stored;
}

static inline uint16_t FarFindEveryPair(FarPtr p, uint16_t n, uint8_t v, uint8_t w, FarPtr* out,
                                        uint16_t room, uint16_t& scanned) {
  uint16_t stored = 0, i = 0;
  while (stored < room && i < n) {
    uint16_t k = sim::FindByte(p.seg, (uint16_t)(p.off + i), v, (uint16_t)(n - i));
    i = (uint16_t)(i + k);
    if (i >= n) break;
    ++i;
    if (sim::MemRead(sim::WindowByte(p.seg, (uint16_t)(p.off + i))) != w) continue;
    out[stored++] = FarPtr{(uint16_t)(p.off + i + 1), p.seg};
  }
  scanned = i;
  return stored;
}

// Offset of the first byte v within n bytes from p, or n when there is none.
static inline uint16_t FarFindByte(FarPtr p, uint8_t v, uint16_t n) {
  return sim::FindByte(p.seg, p.off, v, n);
}
