// bios_calls.cpp — the video BIOS, keyboard and clock services of
// backend.h on the simulated PC, each one call of its interrupt handlers
// through CallInterrupt. Host side.
#include "platform/backend.h"
#include "platform/sim/sim.h"

namespace {

Regs Video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Regs r{};
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  CallInterrupt(0x10, r);
  return r;
}

}  // namespace

void SetVideoMode(uint8_t mode) { Video(mode); }
uint8_t GetVideoMode() { return (uint8_t)Video(0x0F00).ax; }
void SetPaletteRegister(uint8_t reg, uint8_t value) {
  Video(0x1000, (uint16_t)(reg | (value << 8)));
}
uint16_t QueryEgaInfo() { return Video(0x1200, 0x0010).bx; }

uint8_t QueryVideoState() {
  uint8_t buffer[64];
  Regs r{};
  r.ax = 0x1B00;
  r.di = (uint16_t)(uintptr_t)buffer;  // ES:DI, ES = DS on DOS
  CallInterrupt(0x10, r);
  return (uint8_t)r.ax;
}

uint16_t QueryDisplayCombination() {
  Regs r = Video(0x1A00);
  return (uint8_t)r.ax == 0x1A ? r.bx : 0;
}

uint8_t CallVideoExtension(uint16_t ax_in) { return (uint8_t)(Video(ax_in).ax >> 8); }

uint16_t WaitForKey() {
  Regs r{};
  CallInterrupt(0x16, r);
  return r.ax;
}

bool IsKeyWaiting() {
  Regs r{};
  r.ax = 0x0100;
  CallInterrupt(0x16, r);
  return !r.zero;
}

uint32_t ReadTickCount() {
  Regs r{};
  CallInterrupt(0x1A, r);
  return ((uint32_t)r.cx << 16) | r.dx;
}

