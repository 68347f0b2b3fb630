// main.cpp — the menu program: start-up in the order of its version's
// viewer (switch, payload, detection, graphics mode), the key loop, and the
// end on Esc. Core (both targets).
#include "display/display.h"
#include "menu/menu.h"
#include "payload/payload.h"
#include "viewer/viewer.h"

namespace {

constexpr char kAdapterMissing[] = "Display adapter not found !!";
constexpr char kAdapterNeeded[] = "This program needs a CGA, EGA, VGA or Hercules adapter !!";

[[noreturn]] void EndWithMessage(const char* text) {
  WriteConsoleText(text, true);
  EndProgram(0);
}

// 1.10 asks the video extension before it loads, and detects; 1.30 takes
// Ctrl-Break away from DOS, ends on a lack of memory with its message, and
// probes.
void StartUp() {
  if constexpr (!kDosLoadsImage) Screen = ScreenGeometry{0, 0};  // the sim keeps globals
  AdapterKind = SwitchedAdapter();
  if constexpr (kVersion == 110) {
    CheckVideoExtension();
    ReadEntries();
    if (AdapterKind == kAdapterNone) AdapterKind = DetectAdapter();
  } else {
    SetHeapFailureHook(HeapFailureHook);
    SetInterruptVector(0x1B, BreakIgnoreHandler());  // Ctrl-Break no longer reaches DOS
    ReadEntries();
    if (AdapterKind == kAdapterNone) AdapterKind = ProbeAdapter();
    if (!HasGraphicsMode()) EndWithMessage(kAdapterNeeded);
  }
  if (!EnterGraphicsMode()) EndWithMessage(kAdapterMissing);
  MenuRows = RowsPerPage();
  MenuChoice = MenuTop = 1;
  DrawMenu();
}

}  // namespace

void MenuMain() {
  StartUp();
  for (;;) {
    uint16_t key = WaitForKey();
    if (key == kKeyEsc) break;
    if (key == kKeyEnter && EntryCount > 0)
      RunVolume(MenuChoice);
    else
      MoveBar(ChoiceAfter(key, MenuChoice, EntryCount, MenuRows));
  }
  LeaveGraphicsMode();
  EndProgram(0);
}

void RunMenu() {
  StartRuntime();
  MenuMain();
  EndProgram(0);
}
