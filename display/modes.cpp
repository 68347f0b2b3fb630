// modes.cpp — the adapter kind and screen geometry of the run, entering the
// adapter's 640-pixel graphics mode and going back to text mode. Core (both
// targets); BIOS and ports only through platform/.
#include "display/cell_writers.h"
#include "display/framebuffer.h"

int16_t AdapterKind;
ScreenGeometry Screen;

namespace {

constexpr uint8_t kTextMode = 3;
constexpr uint8_t kCgaMode = 0x06;  // 640 × 200, one bit a pixel
constexpr uint8_t kEgaMode = 0x10;  // 640 × 350, four planes
constexpr uint8_t kVgaMode = 0x12;  // 640 × 480, four planes
constexpr int16_t kHerculesBottom = (kVersion == 110) ? 392 : 408;
// One bit per kind, for a test without a chain of comparisons.
constexpr uint16_t kKindsWithAMode = 1 << kCga | 1 << kEga | 1 << kHercules | 1 << kVga;

}  // namespace

bool HasGraphicsMode() {
  return (uint16_t)AdapterKind < 16 && ((kKindsWithAMode >> AdapterKind) & 1);
}

int16_t RowsPerPage() { return (int16_t)((Screen.bottom - 15) / 15); }

// A kind without a graphics mode sets no mode and no bottom; 1.30 has set
// its right bound and writers before it looks at the kind.
void EnterGraphicsMode() {
  if constexpr (kVersion == 130) {
    CheckVideoExtension();
    Screen.right = kColumns - 1;
    InstalledCellWriters = CellWritersFor(AdapterKind);
  }
  int16_t bottom;
  switch (AdapterKind) {
    case kVga:
      SetVideoMode(kVgaMode);
      bottom = 479;
      break;
    case kEga:
      SetVideoMode(kEgaMode);
      bottom = 349;
      break;
    case kCga:
      SetVideoMode(kCgaMode);
      bottom = 199;
      break;
    case kHercules:
      HerculesGraphicsOn();
      ClearHerculesPage();
      bottom = kHerculesBottom;
      break;
    default: return;
  }
  Screen.bottom = bottom;
  if constexpr (kVersion == 110) Screen.right = 8 * kColumns - 1;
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
