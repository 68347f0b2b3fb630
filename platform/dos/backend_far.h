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

// n bytes from src to dst in ascending order (correct for dst below src).
static inline void FarMove(FarPtr dst, FarPtr src, uint16_t n) {
  uint32_t si = src.off, di = dst.off, dwords = n >> 2, rest = n & 3;
  asm volatile(
      "pushw %%ds\n\t"
      "pushw %%es\n\t"
      "movw %w[dseg], %%es\n\t"
      "movw %w[sseg], %%ds\n\t"
      "cld\n\t"
      "rep movsl\n\t"
      "movl %[rest], %%ecx\n\t"
      "rep movsb\n\t"
      "popw %%es\n\t"
      "popw %%ds"
      : "+S"(si), "+D"(di), "+c"(dwords)
      : [dseg] "a"(dst.seg), [sseg] "b"(src.seg), [rest] "d"(rest)
      : "memory");
}

static inline void FarToNear(void* dst, FarPtr src, uint16_t n) {
  uint32_t si = src.off, di = (uint32_t)(uintptr_t)dst, cx = n;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w[sseg], %%ds\n\t"
      "cld\n\t"
      "rep movsb\n\t"
      "popw %%ds"
      : "+S"(si), "+D"(di), "+c"(cx)
      : [sseg] "a"(src.seg)
      : "memory");
}

static inline void NearToFar(FarPtr dst, const void* src, uint16_t n) {
  uint32_t si = (uint32_t)(uintptr_t)src, di = dst.off, cx = n;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[dseg], %%es\n\t"
      "cld\n\t"
      "rep movsb\n\t"
      "popw %%es"
      : "+S"(si), "+D"(di), "+c"(cx)
      : [dseg] "a"(dst.seg)
      : "memory");
}

// Position of the first byte equal to v among the n bytes from p, or n when
// none is: one REPNE SCASB, which reads no byte past the one it finds.
static inline uint16_t FarFindByte(FarPtr p, uint8_t v, uint16_t n) {
  if (n == 0) return 0;
  uint32_t di = p.off, cx = n;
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
