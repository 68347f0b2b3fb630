// help.cpp — the help overlay of F1: the key summary over the text area until
// any key, then the page back. 1.10 keeps the text area in a SavedArea and
// puts it back; 1.30 keeps nothing and redraws the page. Core (both targets).
//
// The overlay uses the pixel rows from the top down to just above the status
// band (B - 18 in 1.10, B - 17 in 1.30, B the bottom of the screen), so the
// status line stays as it is.
#include <stddef.h>

#include "display/display.h"
#include "viewer/viewer.h"

namespace {

// A line of the overlay: its top pixel row and colour. The texts follow one
// another in one string, each ended with the line end of the version, in
// the order of the lines.
struct HelpLine {
  uint8_t y;
  uint8_t colour;
};

// Every 1.10 text begins and ends with a blank; rows 45 to 59 stay empty.
constexpr HelpLine kHelpLines110[] = {{15, 15}, {30, 15}, {60, 15},  {75, 14}, {90, 13},
                                      {105, 12}, {120, 11}, {135, 10}, {150, 9}};
constexpr char kHelpTexts110[] =
    " Folvane  Ver 1.10 1992 Chinese text viewer \r"
    " This is a PD Program. Welcome to use it !! \r"
    " Main KEY ==> \r"
    " F1    : Help           F2    : OS Shell \r"
    " Home  : Top of File    End   : End of File \r"
    " PgUp  : Last Page      PgDn  : Next Page \r"
    " \x18     : Last Line      \x19     : Next Line \r"
    " F7,F8 : Adjust Background/Text Color \r"
    " Esc   : Quit \r";

constexpr HelpLine kHelpLines130[] = {{15, 15},  {30, 15},  {60, 15},  {75, 14},  {90, 13},
                                      {105, 12}, {120, 11}, {135, 10}, {150, 10}, {165, 9}};
constexpr char kHelpTexts130[] =
    "Folvane  Ver 1.30 1993 Chinese text viewer\0"
    "This is a PD Program. Welcome to use it !!\0"
    "Main KEY ==>\0"
    "F1    : Help           F2    : OS Shell\0"
    "Home  : Top of File    End   : End of File\0"
    "PgUp  : Last Page      PgDn  : Next Page\0"
    "\x18     : Last Line      \x19     : Next Line\0"
    "F5,F6,F9 : Adjust Screen (for Hercules)\0"
    "F7,F8,F9 : Adjust Text/Background Color , Save Color\0"
    "Esc   : Quit";

constexpr int16_t kHelpColumn110 = 0;  // pixel column
constexpr int16_t kHelpColumn130 = 8;  // cell column

template <size_t N>
void DrawHelpLines(const HelpLine (&lines)[N], const char* text, int16_t x) {
  for (const HelpLine& line : lines) {
    DrawNearText(x, line.y, line.colour, text);
    while (*text++ != kLineEnd) {
    }
  }
}

// The text area goes into a SavedArea and comes back from it in colour 15,
// all four planes from plane 0: the page holds only colour 15 on colour 0,
// so it returns exactly, and the help's other colours leave no trace.
void HelpOverlay110() {
  const int16_t last = (int16_t)(Screen.bottom - 18);
  FarPtr saved = SaveScreenRows(last);
  ClearPixelRows(0, 0, 640, last);
  DrawHelpLines(kHelpLines110, kHelpTexts110, kHelpColumn110);
  WaitForKey();
  RestoreArea(0, 0, 15, saved);
  ReleaseBlock(saved);
}

void HelpOverlay130() {
  const int16_t last = (int16_t)(Screen.bottom - 17);
  ClearOverlay(last);
  DrawHelpLines(kHelpLines130, kHelpTexts130, kHelpColumn130);
  WaitForKey();
  CloseOverlay(last);
}

}  // namespace

// Without the memory the run ends with run-time error 203 in AllocateBlock,
// on the text screen, so that the report and the prompt after it can be read.
FarPtr SaveScreenRows(int16_t last) {
  uint32_t bytes = 4 + (uint32_t)(last + 1) * 80;
  if (bytes > FreeHeapBytes()) LeaveGraphicsMode();
  FarPtr saved = AllocateBlock(bytes);
  SaveArea(0, 0, 640, last, saved);
  return saved;
}

// Any key closes the overlay and is used up by it, Esc and F1 included.
void HelpOverlay() {
  if constexpr (kVersion == 110)
    HelpOverlay110();
  else
    HelpOverlay130();
}
