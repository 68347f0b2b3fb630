// backend_far.h (DOS) — far memory access through the FS and GS segment
// registers, and block fills and moves with string instructions.
// Real-mode side of the platform boundary; included by platform/far.h only.
//
// In -m16 code addresses are 32-bit registers whose upper half is zero, so
// every offset here stays below 64 KiB as real mode requires.
#pragma once
#include <stdint.h>

constexpr bool kDosLoadsImage = true;

static inline void SetFs(uint16_t seg) { asm volatile("movw %0, %%fs" : : "rm"(seg)); }
static inline void SetGs(uint16_t seg) { asm volatile("movw %0, %%gs" : : "rm"(seg)); }

static inline uint8_t ReadFs8(uint16_t off) {
  uint8_t v;
  asm volatile("movb %%fs:%1, %0" : "=q"(v) : "m"(*(const uint8_t*)(uintptr_t)off));
  return v;
}
static inline void WriteFs8(uint16_t off, uint8_t v) {
  asm volatile("movb %1, %%fs:%0" : "+m"(*(uint8_t*)(uintptr_t)off) : "qi"(v));
}
static inline void WriteFs16(uint16_t off, uint16_t v) {
  asm volatile("movw %1, %%fs:%0" : "+m"(*(uint16_t*)(uintptr_t)off) : "ri"(v));
}
static inline uint8_t ReadGs8(uint16_t off) {
  uint8_t v;
  asm volatile("movb %%gs:%1, %0" : "=q"(v) : "m"(*(const uint8_t*)(uintptr_t)off));
  return v;
}
static inline uint16_t ReadGs16(uint16_t off) {
  uint16_t v;
  asm volatile("movw %%gs:%1, %0" : "=r"(v) : "m"(*(const uint16_t*)(uintptr_t)off));
  return v;
}

// Block moves, in far_blocks.S: one copy for all call sites, where each
// inlined string loop cost more than a call. The copy to a near buffer, on
// every text line drawn, takes its operands in the registers the string
// moves use. The fill stays inline; the stubs fill through the row walks.
extern "C" void FarMove(FarPtr dst, FarPtr src, uint16_t n);
extern "C" void NearToFar(FarPtr dst, const void* src, uint16_t n);

// n bytes between two offsets of one segment, ascending: the block move
// with its operands in its own registers.
static inline void FarMoveWithin(uint16_t seg, uint16_t dst, uint16_t src, uint16_t n) {
  asm volatile("calll FarMoveBlock"
               : "+S"(src), "+D"(dst), "+c"(n)
               : "a"(seg), "b"(seg)
               : "edx", "memory");
}

// n bytes of v from dst: double words first, then the odd bytes.
static inline void FarFill(FarPtr dst, uint8_t v, uint16_t n) {
  uint32_t di = dst.off, dwords = n >> 2, rest = n & 3;
  uint32_t fill = 0x01010101u * v;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[seg], %%es\n\t"
      "cld\n\t"
      "rep stosl\n\t"
      "movl %[rest], %%ecx\n\t"
      "rep stosb\n\t"
      "popw %%es"
      : "+D"(di), "+c"(dwords)
      : "a"(fill), [seg] "r"(dst.seg), [rest] "r"(rest)
      : "memory");
}

static inline void FarToNear(void* dst, FarPtr src, uint16_t n) {
  uint16_t ds;
  asm("movw %%ds, %0" : "=a"(ds));
  uint16_t si = src.off, di = (uint16_t)(uintptr_t)dst, cx = n;
  asm volatile("calll FarMoveBlock"
               : "+S"(si), "+D"(di), "+c"(cx)
               : "a"(ds), "b"(src.seg)
               : "edx", "memory");
}

// One REPNE SCASB a found byte; its address is normalised from DI and ES.
// BP serves as a register (no memory operand is used while it is changed).
static inline uint16_t FarFindEvery(FarPtr p, uint16_t n, uint8_t v, FarPtr* out, uint16_t room,
                                    uint16_t& scanned) {
  uint16_t di = p.off, cx = n, bx = (uint16_t)(uintptr_t)out, si = room, dx = p.seg;
  if (room == 0) {
    scanned = 0;
    return 0;
  }
  asm volatile(
      "pushw %%bp\n\tpushw %%es\n\tmovw %%dx, %%es\n\tcld\n"
      "1:\tjcxz 9f\n\trepne scasb %%es:(%%di), %%al\n\tjne 9f\n\t"
      "movw %%di, %%dx\n\tandw $15, %%dx\n\tmovw %%dx, (%%bx)\n\t"
      "movw %%di, %%dx\n\tshrw $4, %%dx\n\tmovw %%es, %%bp\n\taddw %%bp, %%dx\n\t"
      "movw %%dx, 2(%%bx)\n\taddw $4, %%bx\n\tdecw %%si\n\tjnz 1b\n"
      "9:\tpopw %%es\n\tpopw %%bp"
      : "+D"(di), "+c"(cx), "+b"(bx), "+S"(si), "+d"(dx)
      : "a"(v)
      : "memory", "cc");
  scanned = (uint16_t)(n - cx);
  return (uint16_t)(room - si);
}

// Each v found is checked against the byte behind it (AH); BP holds the
// segment for the stores.
static inline uint16_t FarFindEveryPair(FarPtr p, uint16_t n, uint8_t v, uint8_t w, FarPtr* out,
                                        uint16_t room, uint16_t& scanned) {
  uint16_t di = p.off, cx = n, bx = (uint16_t)(uintptr_t)out, si = room, dx = p.seg;
  if (room == 0) {
    scanned = 0;
    return 0;
  }
  asm volatile(
      "pushw %%bp\n\tpushw %%es\n\tmovw %%dx, %%es\n\tmovw %%dx, %%bp\n\tcld\n"
      "1:\tjcxz 9f\n\trepne scasb %%es:(%%di), %%al\n\tjne 9f\n\t"
      "cmpb %%ah, %%es:(%%di)\n\tjne 1b\n\t"
      "leaw 1(%%di), %%dx\n\tmovw %%dx, (%%bx)\n\tmovw %%bp, 2(%%bx)\n\t"
      "addw $4, %%bx\n\tdecw %%si\n\tjnz 1b\n"
      "9:\tpopw %%es\n\tpopw %%bp"
      : "+D"(di), "+c"(cx), "+b"(bx), "+S"(si), "+d"(dx)
      : "a"((uint16_t)(v | w << 8))
      : "memory", "cc");
  scanned = (uint16_t)(n - cx);
  return (uint16_t)(room - si);
}

// Position of the first byte equal to v among the n bytes from p, or n when
// none is: one REPNE SCASB, which reads no byte past the one it finds.
static inline uint16_t FarFindByte(FarPtr p, uint8_t v, uint16_t n) {
  if (n == 0) return 0;
  uint16_t di = p.off, cx = n;
  bool found;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[seg], %%es\n\t"
      "cld\n\t"
      "repne scasb\n\t"
      "popw %%es"
      : "+D"(di), "+c"(cx), "=@ccz"(found)
      : "a"(v), [seg] "d"(p.seg)
      : "memory");
  return found ? (uint16_t)(di - p.off - 1) : n;
}
