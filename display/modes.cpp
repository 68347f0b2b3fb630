// modes.cpp — entering the adapter's 640-pixel graphics mode with its
// layout, and going back to text mode. Core (both targets); BIOS and ports
// only through platform/.
#include "display/cell_writers.h"
#include "display/layout.h"

namespace {

constexpr uint8_t kTextMode = 3;

}  // namespace

// Every kind takes its layout (a kind without a graphics mode that of EGA,
// on which nothing is drawn); one without a mode sets no mode and no bottom,
// and 1.30 has set its right bound before it looks at the kind. False when
// the adapter is not there: a switch may name one the machine lacks, and
// drawing for it would write into memory that may belong to someone else. A
// BIOS mode set must then read back, an EGA or VGA must answer the EGA
// information call, and a Hercules card must show its retrace.
bool EnterGraphicsMode() {
  if constexpr (kVersion == 130) {
    CheckVideoExtension();
    Screen.right = kColumns - 1;
  }
  Display = LayoutOf(AdapterKind);
  InstallCellSteps();
  if (!HasGraphicsMode()) return true;
  if (Display.mode != kPortsMode) {
    SetVideoMode(Display.mode);
    if (GetVideoMode() != Display.mode) return false;
    if (Display.planar && (uint8_t)QueryEgaInfo() == kNoEgaBios) return false;
  } else {
    if (!HerculesRetraceSeen()) return false;
    HerculesGraphicsOn();
    ClearHerculesPage();
  }
  Screen.bottom = Display.bottom;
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
