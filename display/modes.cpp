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
// and 1.30 has set its right bound before it looks at the kind.
void EnterGraphicsMode() {
  if constexpr (kVersion == 130) {
    CheckVideoExtension();
    Screen.right = kColumns - 1;
  }
  Display = LayoutOf(AdapterKind);
  InstallCellSteps();
  if (!HasGraphicsMode()) return;
  if (Display.mode) {
    SetVideoMode(Display.mode);
  } else {
    HerculesGraphicsOn();
    ClearHerculesPage();
  }
  Screen.bottom = Display.bottom;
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
