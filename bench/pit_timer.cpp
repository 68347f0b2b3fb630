// pit_timer.cpp — the interval timer readings of the DOS benchmark. DOS only.
//
// A reading latches the count of channel 0 and takes the BIOS tick at
// 0040:006C with interrupts off. If the count has wrapped but the timer
// interrupt has not yet been served, the tick is one behind: the PIC's
// request register then shows IRQ 0 pending, and a count in its upper half
// (the wrap was recent; 0 stands for 65536) tells that the latched count
// already belongs to the next tick.
#include "bench/pit_timer.h"

#include "platform/platform.h"

namespace {

constexpr uint16_t kPitControl = 0x43;
constexpr uint16_t kPitChannel0 = 0x40;
constexpr uint8_t kLatchChannel0 = 0x00;
constexpr uint8_t kChannel0Mode2 = 0x34;  // channel 0, low then high byte, mode 2, binary
constexpr uint8_t kChannel0Mode3 = 0x36;  // the same in mode 3, as the BIOS leaves it
constexpr uint16_t kPicCommand = 0x20;
constexpr uint8_t kReadRequests = 0x0A;  // OCW3: the next read of port 20h gives the IRR

void Program(uint8_t mode) {
  asm volatile("cli");
  OutByte(kPitControl, mode);
  OutByte(kPitChannel0, 0);  // divisor 65536: low byte 0, high byte 0
  OutByte(kPitChannel0, 0);
  asm volatile("sti");
}

}  // namespace

void StartPitTimer() { Program(kChannel0Mode2); }
void StopPitTimer() { Program(kChannel0Mode3); }

uint32_t ReadPitClock() {
  asm volatile("cli");
  OutByte(kPitControl, kLatchChannel0);
  uint16_t count = InByte(kPitChannel0);
  count = (uint16_t)(count | InByte(kPitChannel0) << 8);
  uint16_t tick = FarPeekWord(MakeFar(0x0040, 0x006C));
  OutByte(kPicCommand, kReadRequests);
  bool pending = InByte(kPicCommand) & 1;
  asm volatile("sti");
  // The count falls from 65536 (read as 0) to 1 within a tick: 0 is the
  // first count of a tick, like those just below it.
  if (pending && (count == 0 || count > 0x8000)) ++tick;
  return ((uint32_t)tick << 16) + (uint16_t)(0 - count);
}
