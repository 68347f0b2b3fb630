// modes.cpp — the adapter kind and screen geometry of the run, entering the
// adapter's 640-pixel graphics mode and going back to text mode. Core (both
// targets); BIOS and ports only through platform/.
#include "display/cell_writers.h"
#include "display/framebuffer.h"

int16_t AdapterKind;
ScreenGeometry Screen;

namespace {

constexpr uint8_t kTextMode = 3;
constexpr uint8_t kCgaMode = 0x06;    // 640 × 200, one bit a pixel
constexpr uint8_t kEgaMode = 0x10;    // 640 × 350, four planes
constexpr uint8_t kVgaMode = 0x12;    // 640 × 480, four planes
constexpr uint8_t kNoEgaBios = 0x10;  // AH=12h BL=10h: BL unchanged without EGA/VGA
constexpr int16_t kHerculesBottom = (kVersion == 110) ? 392 : 408;
// One bit per kind, for a test without a chain of comparisons.
constexpr uint16_t kKindsWithAMode = 1 << kCga | 1 << kEga | 1 << kHercules | 1 << kVga;

}  // namespace

bool HasGraphicsMode() {
  return (uint16_t)AdapterKind < 16 && ((kKindsWithAMode >> AdapterKind) & 1);
}

int16_t RowsPerPage() { return (int16_t)((Screen.bottom - 15) / 15); }

// A kind without a graphics mode sets no mode and no bottom; 1.30 has set
// its right bound and writers before it looks at the kind. False when the
// adapter is not there: a switch may name one the machine lacks, and drawing
// for it would write into memory that may belong to someone else. A BIOS
// mode set must then read back, an EGA or VGA must answer the EGA
// information call, and a Hercules card must show its retrace.
bool EnterGraphicsMode() {
  if constexpr (kVersion == 130) {
    CheckVideoExtension();
    Screen.right = kColumns - 1;
    InstalledCellWriters = CellWritersFor(AdapterKind);
  }
  uint8_t mode = kCgaMode;
  int16_t bottom = 199;
  switch (AdapterKind) {
    case kVga:
      mode = kVgaMode;
      bottom = 479;
      break;
    case kEga:
      mode = kEgaMode;
      bottom = 349;
      break;
    case kCga: break;
    case kHercules:
      if (!HerculesRetraceSeen()) return false;
      HerculesGraphicsOn();
      ClearHerculesPage();
      mode = 0;
      bottom = kHerculesBottom;
      break;
    default: return true;
  }
  if (mode) {
    SetVideoMode(mode);
    if (GetVideoMode() != mode) return false;
    if (mode != kCgaMode && (uint8_t)QueryEgaInfo() == kNoEgaBios) return false;
  }
  Screen.bottom = bottom;
  if constexpr (kVersion == 110) Screen.right = 8 * kColumns - 1;
  return true;
}

// 1.10 leaves a kind without a graphics mode alone; 1.30 sets text mode 3
// for every kind but Hercules.
void LeaveGraphicsMode() {
  if (AdapterKind == kHercules) {
    HerculesTextOn();
    BlankHerculesTextPage();
  } else if (kVersion == 130 || HasGraphicsMode()) {
    SetVideoMode(kTextMode);
  }
}
