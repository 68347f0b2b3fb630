// bios_ports.cpp (DOS) — the port primitives. Real-mode side of the
// platform boundary.
#include "platform/platform.h"

// A constant port is loaded inside the asm, as 16 bits: passed in DX, it
// would take a 32-bit move. The byte output's asm counts as small for
// inlining ("asm inline"): the two instructions would otherwise keep the
// map mask of every text line drawn out of line, a call each time.
uint8_t InByte(uint16_t port) {
  uint8_t v;
  if (__builtin_constant_p(port))
    asm volatile("movw %1, %%dx\n\tinb %%dx, %0" : "=a"(v) : "i"(port) : "edx");
  else
    asm volatile("inb %1, %0" : "=a"(v) : "d"(port));
  return v;
}

void OutByte(uint16_t port, uint8_t v) {
  if (__builtin_constant_p(port))
    asm inline volatile("movw %1, %%dx\n\toutb %0, %%dx" : : "a"(v), "i"(port) : "edx");
  else
    asm volatile("outb %0, %1" : : "a"(v), "d"(port));
}

void OutWord(uint16_t port, uint16_t v) {
  if (__builtin_constant_p(port))
    asm volatile("movw %1, %%dx\n\toutw %0, %%dx" : : "a"(v), "i"(port) : "edx");
  else
    asm volatile("outw %0, %1" : : "a"(v), "d"(port));
}
