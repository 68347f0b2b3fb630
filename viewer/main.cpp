// main.cpp — the stub's main program: start-up in each version's order, the
// key loop of each version, and the end on Esc. Core (both targets).
//
// 1.10 answers every key on the screen at once. 1.30 only moves PageEnd for
// a navigation key and redraws the page when no key waits, so keys typed
// ahead cost one redraw; it indexes the lines of the first page before it
// shows it, and the rest of the text while no key waits, or at once as far
// as a key needs it.
#include "display/display.h"
#include "payload/payload.h"
#include "viewer/viewer.h"

namespace {

constexpr uint16_t kIdleIndexLines = 256;  // a step between two key polls

int16_t FirstPageEnd() { return (int16_t)(LineCount >= PageRows ? PageRows + 1 : LineCount + 1); }

// DOS loads the settings' initial values from the executable file; the
// simulated PC has no program loader, so the host reads them from the own
// file as DOS would, and resets what an earlier run in the same process
// left in the viewer's globals.
void LoadInitialValues() {
  PageRows = PageEnd = DrawnEnd = ShownEnd = 0;
  Screen = ScreenGeometry{0, 0};
  BackgroundColour = 0x00;
  TextColour = 0x3F;
  uint8_t sync = (uint8_t)(HerculesGraphicsCrtc[2] >> 8);
  FileOpenMode = 0;
  OpenOwnFile();
  if (ColourSettingFileOffset() != 0) {
    SeekFile(ColourSettingFileOffset());
    ReadNear(ColourSettings, 2);
  }
  if (SyncSettingFileOffset() != 0) {
    SeekFile(SyncSettingFileOffset());
    ReadNear(&sync, 1);
    HerculesGraphicsCrtc[2] = (uint16_t)((HerculesGraphicsCrtc[2] & 0x00FF) | (sync << 8));
  }
  CloseFile();
  TakeIoStatus();  // a missing file is the loader's to report
}

// Said on the text screen when the program cannot draw, and the end.
[[noreturn]] void EndWithMessage(const char* text) {
  WriteConsoleText(text, true);
  EndProgram(0);
}

constexpr char kAdapterMissing[] = "Display adapter not found !!";
constexpr char kAdapterNeeded[] = "This program needs a CGA, EGA, VGA or Hercules adapter !!";

void StartUp110() {
  AdapterKind = SwitchedAdapter();
  CheckVideoExtension();
  LoadPayload();
  if (AdapterKind == kAdapterNone) AdapterKind = DetectAdapter();
  // A kind without a graphics mode sets none and draws nothing.
  if (!EnterGraphicsMode()) EndWithMessage(kAdapterMissing);
  PageRows = RowsPerPage();
  DrawStatusLine();
  PageEnd = FirstPageEnd();
  RedrawPage();  // onto the screen the mode set has just cleared
}

void StartUp130() {
  SetHeapFailureHook(HeapFailureHook);
  SetInterruptVector(0x1B, BreakIgnoreHandler());  // Ctrl-Break no longer reaches DOS
  AdapterKind = SwitchedAdapter();
  LoadPayload(false);
  if (AdapterKind == kAdapterNone) AdapterKind = ProbeAdapter();
  // A monochrome text adapter without the Hercules signature has no
  // graphics mode: the text screen stays as it is.
  if (!HasGraphicsMode()) EndWithMessage(kAdapterNeeded);
  if (!EnterGraphicsMode()) EndWithMessage(kAdapterMissing);
  SetUserPalette();  // the colours kept in the executable
  PageRows = RowsPerPage();
  DrawStatusLine();
  IndexLinesTo((uint16_t)PageRows);
  PageEnd = FirstPageEnd();
  RedrawPage();
  DrawnEnd = PageEnd;
}

// F1, F2 and F5 to F9 run an operation that puts the page back itself;
// false for any other key word.
bool RunOperation(uint16_t key) {
  switch (key) {
    case kKeyF1: HelpOverlay(); return true;
    case kKeyF2: ShellEscape(); return true;
    case kKeyF7: CycleColour(15, TextColour); return true;
    case kKeyF8: CycleColour(0, BackgroundColour); return true;
    default: break;
  }
  if constexpr (kVersion == 130) {
    switch (key) {
      case kKeyF5: ShiftHerculesPicture(1); return true;
      case kKeyF6: ShiftHerculesPicture(0); return true;
      case kKeyF9: SaveSettings(); return true;
      default: break;
    }
  }
  return false;
}

// Without a graphics mode (no supported adapter detected) PageRows is -1 and
// the navigation arithmetic would name lines that do not exist, the overlays
// would size their buffers from a zero geometry, and F7/F8 would recolour
// the text screen: every key but Esc is then ignored.
void KeyLoop110() {
  for (;;) {
    DrawStatusNumber(StatusNumber());
    uint16_t key = WaitForKey();
    if (key == kKeyEsc) return;
    if (PageRows < 1) continue;
    if (!RunOperation(key)) FollowKey(key);
  }
}

// The number is drawn for every key; the page only once no key waits.
void KeyLoop130() {
  for (;;) {
    DrawStatusNumber(StatusNumber());
    while (!IsKeyWaiting()) {
      if (DrawnEnd != PageEnd)
        ShowPage();
      else
        IndexLinesTo((uint16_t)(LineCount + kIdleIndexLines));
    }
    uint16_t key = WaitForKey();
    if (key == kKeyEsc) return;
    if (RunOperation(key)) continue;
    MoveView(key);
  }
}

}  // namespace

void ProgramMain() {
  if constexpr (!kDosLoadsImage) LoadInitialValues();
  if constexpr (kVersion == 110) {
    StartUp110();
    KeyLoop110();
  } else {
    StartUp130();
    KeyLoop130();
  }
  LeaveGraphicsMode();
  EndProgram(0);
}
