// memory.cpp — the simulated PC's real-mode memory: 1 MiB plus the 64 KiB
// that FFFF:0010 and above reach, and the adapter windows between A0000h and
// BFFFFh as each machine decodes them. Every access of the program goes
// through MemRead and MemWrite, which the access checks watch when they are
// on (access_checks.cpp). Host side of the platform boundary.
#include <algorithm>
#include <stdexcept>

#include "pc.h"

namespace sim {

namespace {

enum class Target { kRam, kPlanes, kUnbacked };

// Which memory answers at a linear address on this machine. EGA and VGA in
// colour modes decode A0000h (planes) and B8000h; CGA only B8000h; MDA only
// B0000h; Hercules B0000h and, once the configuration switch enables page 1,
// B8000h.
Target Decode(uint32_t a) {
  if (a >= kMemoryBytes) return Target::kUnbacked;
  if (a < kEgaWindow || a >= kWindowsEnd) return Target::kRam;
  bool mono = a >= kMonoWindow && a < kColourWindow;
  bool colour = a >= kColourWindow;
  switch (pc.machine) {
    case Machine::kCga: return colour ? Target::kRam : Target::kUnbacked;
    case Machine::kEga:
    case Machine::kVga:
      if (a < kMonoWindow) return Target::kPlanes;
      return colour ? Target::kRam : Target::kUnbacked;
    case Machine::kHercules:
      if (mono || (colour && (pc.herc.config & kConfigEnablePage1))) return Target::kRam;
      return Target::kUnbacked;
    case Machine::kMda: return mono ? Target::kRam : Target::kUnbacked;
  }
  return Target::kUnbacked;
}

// Reads through A000h return plane 0: the read map select is never changed.
uint8_t DecodedRead(uint32_t linear) {
  switch (Decode(linear)) {
    case Target::kRam: return pc.memory.ram[linear];
    case Target::kPlanes: return pc.vga.planes[0][linear - kEgaWindow];
    case Target::kUnbacked: break;
  }
  return 0xFF;
}

// A write through A000h stores the byte into every plane the map mask enables.
void DecodedWrite(uint32_t linear, uint8_t v) {
  switch (Decode(linear)) {
    case Target::kRam: pc.memory.ram[linear] = v; return;
    case Target::kPlanes: {
      uint8_t mask = pc.vga.seq[kSeqMapMask];
      for (int p = 0; p < 4; ++p)
        if (mask & (1 << p)) pc.vga.planes[p][linear - kEgaWindow] = v;
      return;
    }
    case Target::kUnbacked: ++pc.memory.unbacked_writes; return;
  }
}

}  // namespace

SegmentWindows& Windows() { return pc.memory.windows; }

// The program's accesses: checked first while the checks are on.
uint8_t MemRead(uint32_t linear) {
  if (pc.checks.on) CheckAccess(linear, false);
  return DecodedRead(linear);
}

void MemWrite(uint32_t linear, uint8_t v) {
  if (pc.checks.on) CheckAccess(linear, true);
  DecodedWrite(linear, v);
}

uint8_t RamByte(uint32_t linear) { return pc.memory.ram.at(linear); }
uint16_t RamWord(uint32_t linear) {
  return (uint16_t)(RamByte(linear) | (RamByte(linear + 1) << 8));
}
void SetRamByte(uint32_t linear, uint8_t v) { pc.memory.ram.at(linear) = v; }
void SetRamWord(uint32_t linear, uint16_t v) {
  SetRamByte(linear, (uint8_t)v);
  SetRamByte(linear + 1, (uint8_t)(v >> 8));
}
void FillRam(uint32_t linear, uint8_t v, uint32_t n) {
  if (linear + n > kMemoryBytes) throw std::out_of_range("sim: fill past the end of memory");
  std::fill(pc.memory.ram.begin() + linear, pc.memory.ram.begin() + linear + n, v);
}

// BIOS data area words that do not belong to a unit of their own.
void PowerOnMemory() {
  constexpr uint32_t kEquipmentWord = 0x410, kMemoryKb = 0x413;
  constexpr uint16_t kColour80 = 0x0020, kMono80 = 0x0030;  // initial video bits 4-5
  SetRamWord(kEquipmentWord, IsMono() ? kMono80 : kColour80);
  SetRamWord(kMemoryKb, 640);
}

// The test's own look at memory is never checked.
uint8_t PeekByte(uint32_t linear) { return DecodedRead(linear); }
uint16_t PeekWord(uint32_t linear) {
  return (uint16_t)(DecodedRead(linear) | (DecodedRead(linear + 1) << 8));
}
void PokeByte(uint32_t linear, uint8_t v) { DecodedWrite(linear, v); }
void PokeWord(uint32_t linear, uint16_t v) {
  DecodedWrite(linear, (uint8_t)v);
  DecodedWrite(linear + 1, (uint8_t)(v >> 8));
}
std::string PeekString(uint32_t linear) {
  std::string s;
  for (uint8_t c; linear < kMemoryBytes && (c = DecodedRead(linear)) != 0; ++linear) s += (char)c;
  return s;
}
uint32_t UnbackedWrites() { return pc.memory.unbacked_writes; }

}  // namespace sim
