// interrupts.cpp — the interrupt side of the simulated PC: the vector table
// at 0000:0000 with a recognisable power-on value for every vector, the
// gateway that runs the simulated BIOS services, and the far addresses of
// the run-time's handlers in the program's code. Host side of the platform
// boundary.
#include <stdexcept>
#include <string>

#include "pc.h"

namespace sim {

namespace {

constexpr uint16_t kBiosSegment = 0xF000;
constexpr uint16_t kDosSegment = 0x0120;  // the DOS kernel in low memory

// The run-time's handlers, at fixed offsets of the program's code segment.
constexpr uint16_t kCriticalErrorEntry = 0x0010;
constexpr uint16_t kBreakIgnoreEntry = 0x0020;
constexpr uint16_t kDivideErrorEntry = 0x0030;

uint16_t CodeSegment() { return (uint16_t)(pc.process.setup.psp_seg + 0x10); }

}  // namespace

// Vectors 20h to 2Fh belong to DOS, the others to the BIOS; each points at
// its own entry, so a test sees at once whether a vector was changed.
FarPtr InitialVector(uint8_t n) {
  bool dos = n >= 0x20 && n <= 0x2F;
  return dos ? MakeFar(kDosSegment, (uint16_t)(n * 0x10))
             : MakeFar(kBiosSegment, (uint16_t)(0xE000 + n * 8));
}

FarPtr VectorAt(uint8_t n) { return MakeFar(RamWord(n * 4u + 2), RamWord(n * 4u)); }

void PowerOnVectors() {
  for (int n = 0; n < 256; ++n) {
    FarPtr v = InitialVector((uint8_t)n);
    SetRamWord(n * 4u, v.off);
    SetRamWord(n * 4u + 2, v.seg);
  }
}

}  // namespace sim

using namespace sim;

// The BIOS services the core uses (10h video, 16h keyboard, 1Ah clock) and
// the two BIOS facts a detection routine may ask (11h equipment, 12h memory).
// Any other vector is a fault of the caller, not something to ignore.
void CallInterrupt(uint8_t vector, Regs& r) {
  CountCall();
  r.carry = false;
  r.zero = false;
  switch (vector) {
    case 0x10: Int10(r); break;
    case 0x11: r.ax = RamWord(0x410); break;
    case 0x12: r.ax = RamWord(0x413); break;
    case 0x16: Int16(r); break;
    case 0x1A: Int1A(r); break;
    default: throw std::logic_error("sim: INT " + std::to_string(vector) + " is not simulated");
  }
}

FarPtr DosGetVector(uint8_t n) {
  CountCall();
  return VectorAt(n);
}

void DosSetVector(uint8_t n, FarPtr handler) {
  CountCall();
  SetRamWord(n * 4u, handler.off);
  SetRamWord(n * 4u + 2, handler.seg);
}

FarPtr CriticalErrorHandler() { return MakeFar(CodeSegment(), kCriticalErrorEntry); }
FarPtr BreakIgnoreHandler() { return MakeFar(CodeSegment(), kBreakIgnoreEntry); }
FarPtr DivideErrorHandler() { return MakeFar(CodeSegment(), kDivideErrorEntry); }
