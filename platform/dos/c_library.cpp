// c_library.cpp (DOS) — the few C library routines the compiler may call on
// its own (block copies and fills it decides to emit). Compiled without
// link-time optimisation, so that a call the compiler emits late still
// finds them, while the link drops each one nothing calls. Real-mode side.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* dst, const void* src, size_t n) {
  uint32_t si = (uint32_t)(uintptr_t)src, di = (uint32_t)(uintptr_t)dst, cx = n;
  asm volatile("cld\n\trep movsb" : "+S"(si), "+D"(di), "+c"(cx) : : "memory");
  return dst;
}

void* memmove(void* dst, const void* src, size_t n) {
  uint8_t* d = (uint8_t*)dst;
  const uint8_t* s = (const uint8_t*)src;
  if (d <= s) return memcpy(dst, src, n);
  while (n--) d[n] = s[n];
  return dst;
}

void* memset(void* dst, int v, size_t n) {
  uint32_t di = (uint32_t)(uintptr_t)dst, cx = n;
  asm volatile("cld\n\trep stosb" : "+D"(di), "+c"(cx) : "a"(v) : "memory");
  return dst;
}

int memcmp(const void* a, const void* b, size_t n) {
  const uint8_t* p = (const uint8_t*)a;
  const uint8_t* q = (const uint8_t*)b;
  for (; n; --n, ++p, ++q)
    if (*p != *q) return *p - *q;
  return 0;
}

}  // extern "C"
