// bios_services.cpp — video BIOS, keyboard, clock, DOS memory block and video
// port services, each one interrupt call, port access or memory access.
// Facade, built on CallInterrupt, the port primitives and far memory.
#include "platform/platform.h"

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

constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint8_t kSequencerMapMask = 0x02;
constexpr uint16_t kHerculesCrtcIndex = 0x3B4;
constexpr uint16_t kHerculesModeControl = 0x3B8;
constexpr uint16_t kHerculesStatus = 0x3BA;
constexpr uint16_t kHerculesConfig = 0x3BF;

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

// 1.10 asks DOS every time; 1.30 uses the segment kept since start-up.
uint16_t GetProgramSegment() {
  if constexpr (kVersion == 110) return DosProgramSegment();
  return ProgramSegment();
}

// The memory control block just below the prefix holds the size at offset 3.
uint16_t ReadProgramBlockSize() {
  return FarPeekWord(MakeFar((uint16_t)(GetProgramSegment() - 1), 3));
}

void ResizeProgramBlock(uint16_t paras) { DosResizeBlock(GetProgramSegment(), paras); }

void SetInterruptVector(uint8_t n, FarPtr handler) { DosSetVector(n, handler); }

void SetMapMask(uint8_t mask) {
  if constexpr (kVersion == 110) {
    OutByte(kSequencerIndex, kSequencerMapMask);
    OutByte(kSequencerIndex + 1, mask);
  } else {
    OutWord(kSequencerIndex, (uint16_t)(kSequencerMapMask | (mask << 8)));
  }
}

void WriteHerculesConfig(uint8_t v) { OutByte(kHerculesConfig, v); }
uint8_t ReadHerculesModeControl() { return InByte(kHerculesModeControl); }
void WriteCrtcPair(uint16_t index_and_value) { OutWord(kHerculesCrtcIndex, index_and_value); }
void WriteHerculesModeControl(uint8_t v) { OutByte(kHerculesModeControl, v); }
uint8_t ReadHerculesStatus() { return InByte(kHerculesStatus); }

// Cursor of display page 0 in the BIOS data area: row 0, column 1.
void ResetBiosCursorWord() { FarPokeWord(MakeFar(0x0040, 0x0050), 0x0001); }
