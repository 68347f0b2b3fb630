// bios_ports.cpp (DOS) — the interrupt gateway for the BIOS services and the
// port primitives. Real-mode side of the platform boundary.
//
// ES always equals DS in this program, so a buffer that a BIOS call takes at
// ES:DI is a near buffer and Regs::es is not loaded here.
#include "platform/platform.h"

namespace {

// INT n with the six general registers in and out; BP is kept, since some
// video BIOSes do not preserve it.
#define INT_WITH_REGS(n)                                                          \
  asm volatile("pushl %%ebp\n\tint $" #n "\n\tpopl %%ebp"                         \
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di),     \
                 "=@ccc"(carry), "=@ccz"(zero)                                    \
               :                                                                  \
               : "memory")

}  // namespace

void CallInterrupt(uint8_t vector, Regs& r) {
  uint16_t ax = r.ax, bx = r.bx, cx = r.cx, dx = r.dx, si = r.si, di = r.di;
  bool carry = false, zero = false;
  switch (vector) {
    case 0x10: INT_WITH_REGS(0x10); break;
    case 0x16: INT_WITH_REGS(0x16); break;
    case 0x1A: INT_WITH_REGS(0x1A); break;
    default: return;
  }
  r.ax = ax; r.bx = bx; r.cx = cx; r.dx = dx; r.si = si; r.di = di;
  r.carry = carry;
  r.zero = zero;
}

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
