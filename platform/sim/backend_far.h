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

static inline void FarFill(FarPtr dst, uint8_t v, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i)
    sim::MemWrite(sim::WindowByte(dst.seg, (uint16_t)(dst.off + i)), v);
}

// Ascending, byte by byte: an overlapping move upwards repeats the first
// bytes, exactly as `rep movsb` does.
static inline void FarMove(FarPtr dst, FarPtr src, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t v = sim::MemRead(sim::WindowByte(src.seg, (uint16_t)(src.off + i)));
    sim::MemWrite(sim::WindowByte(dst.seg, (uint16_t)(dst.off + i)), v);
  }
}

static inline void FarToNear(void* dst, FarPtr src, uint16_t n) {
  uint8_t* d = (uint8_t*)dst;
  for (uint16_t i = 0; i < n; ++i)
    d[i] = sim::MemRead(sim::WindowByte(src.seg, (uint16_t)(src.off + i)));
}

static inline void NearToFar(FarPtr dst, const void* src, uint16_t n) {
  const uint8_t* s = (const uint8_t*)src;
  for (uint16_t i = 0; i < n; ++i)
    sim::MemWrite(sim::WindowByte(dst.seg, (uint16_t)(dst.off + i)), s[i]);
}

// Offset of the first byte v within n bytes from p, or n when there is none.
static inline uint16_t FarFindByte(FarPtr p, uint8_t v, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i)
    if (sim::MemRead(sim::WindowByte(p.seg, (uint16_t)(p.off + i))) == v) return i;
  return n;
}
