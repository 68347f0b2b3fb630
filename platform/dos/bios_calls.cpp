// bios_calls.cpp (DOS) — the video BIOS, keyboard and clock services, each
// one software interrupt with only the registers it uses. Real-mode side of
// the platform boundary.
//
// Around INT 10h every register it does not return counts as changed and
// BP is saved, since some video BIOSes do not preserve them; the keyboard
// and clock services change only what they return.
#include "platform/platform.h"

namespace {

// INT 10h with AX and BX in; AX low, BX high back (joined by the stack).
uint32_t Video(uint16_t ax, uint16_t bx = 0) {
  uint32_t eax = ax;
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp\n\tpushw %%bx\n\tpushw %%ax\n\tpopl %%eax"
               : "+a"(eax), "+b"(bx)
               :
               : "ecx", "edx", "esi", "edi", "memory", "cc");
  return eax;
}

}  // namespace

void SetVideoMode(uint8_t mode) { Video(mode); }
uint8_t GetVideoMode() { return (uint8_t)Video(0x0F00); }
void SetPaletteRegister(uint8_t reg, uint8_t value) {
  Video(0x1000, (uint16_t)(reg | (value << 8)));
}
uint16_t QueryEgaInfo() { return (uint16_t)(Video(0x1200, 0x0010) >> 16); }

// The state table goes to ES:DI, a buffer of our own (ES = DS here).
uint8_t QueryVideoState() {
  uint8_t buffer[64];
  uint8_t al;
  asm volatile(
      "pushl %%ebp\n\tmovw $0x1B00, %%ax\n\txorw %%bx, %%bx\n\tint $0x10\n\tpopl %%ebp"
      : "=a"(al)
      : "D"(buffer)
      : "ebx", "ecx", "edx", "esi", "memory", "cc");
  return al;
}

uint16_t QueryDisplayCombination() {
  uint32_t r = Video(0x1A00);
  return (uint8_t)r == 0x1A ? (uint16_t)(r >> 16) : 0;
}

uint8_t CallVideoExtension(uint16_t ax_in) { return (uint8_t)(Video(ax_in) >> 8); }

uint16_t WaitForKey() {
  uint16_t ax = 0;
  asm volatile("int $0x16" : "+a"(ax) : : "memory", "cc");
  return ax;
}

// AH=01h (set alone: AL is not read) leaves ZF set when the buffer is empty.
bool IsKeyWaiting() {
  bool empty;
  asm volatile("movb $1, %%ah\n\tint $0x16" : "=@ccz"(empty) : : "eax", "memory");
  return !empty;
}

// CX:DX, the ticks since midnight, joined into EAX by the stack.
uint32_t ReadTickCount() {
  uint32_t eax;
  asm volatile("movb $0, %%ah\n\tint $0x1A\n\tpushw %%cx\n\tpushw %%dx\n\tpopl %%eax"
               : "=a"(eax)
               :
               : "ecx", "edx", "memory", "cc");
  return eax;
}
