// clock.cpp — the BIOS timer tick of the simulated PC (INT 1Ah). Time stands
// still except when the program reads it: every few reads the count advances
// by one, so a loop that waits for the next tick ends, and the same run
// always sees the same ticks. Mirrored in the BIOS data area at 0040:006Ch.
// Host side of the platform boundary.
#include "pc.h"

namespace sim {

namespace {

constexpr uint32_t kBdaTicks = 0x46C;

void StoreTicks(uint32_t ticks) {
  pc.clock.ticks = ticks;
  SetRamWord(kBdaTicks, (uint16_t)ticks);
  SetRamWord(kBdaTicks + 2, (uint16_t)(ticks >> 16));
}

}  // namespace

void PowerOnClock() {
  pc.clock = Clock{};
  StoreTicks(0);
}

// AH=00h: CX:DX the count, AL the midnight flag (never set). AH=01h sets it.
void Int1A(Regs& r) {
  switch (r.ax >> 8) {
    case 0x00:
      r.cx = (uint16_t)(pc.clock.ticks >> 16);
      r.dx = (uint16_t)pc.clock.ticks;
      r.ax &= 0xFF00;
      if (++pc.clock.reads >= pc.clock.reads_per_tick) {
        pc.clock.reads = 0;
        StoreTicks(pc.clock.ticks + 1);
      }
      break;
    case 0x01: StoreTicks((uint32_t)r.cx << 16 | r.dx); break;
    default: break;
  }
}

void SetTickCount(uint32_t ticks) {
  pc.clock.reads = 0;
  StoreTicks(ticks);
}
uint32_t TickCount() { return pc.clock.ticks; }
void SetReadsPerTick(uint32_t reads) { pc.clock.reads_per_tick = reads ? reads : 1; }

}  // namespace sim
