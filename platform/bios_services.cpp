// bios_services.cpp — DOS memory block and video port services, each one
// DOS call, port access or memory access. Facade, built on the port
// primitives and far memory; the BIOS calls themselves are the backend's.
#include "platform/platform.h"

namespace {

constexpr uint16_t kSequencerIndex = 0x3C4;
constexpr uint8_t kSequencerMapMask = 0x02;
constexpr uint16_t kHerculesCrtcIndex = 0x3B4;
constexpr uint16_t kHerculesModeControl = 0x3B8;
constexpr uint16_t kHerculesStatus = 0x3BA;
constexpr uint16_t kHerculesConfig = 0x3BF;

}  // namespace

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
