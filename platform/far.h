// far.h — real-mode far addresses and the two segment windows the core reads
// and writes through, and the generic operations on them (fills, moves,
// searches). Platform boundary: the backend supplies backend_far.h (inline
// accessors), this header adds what is built on them once. What knows the
// framebuffer (cells, rows, banks) is the display's: display/framebuffer_ops.h.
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
//   constexpr bool kDosLoadsImage: true where DOS loaded the program image,
//     false on the simulated PC (no program loader; see viewer start-up).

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
