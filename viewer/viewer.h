// viewer.h — the viewer's state and operations: page position, status line,
// help, colours and settings, shell escape. Core (both targets).
#pragma once
#include <stdint.h>

#include "platform/platform.h"
#include "viewer/keys.h"

extern int16_t PageRows;
extern int16_t PageEnd;   // number of the line just below the page
extern int16_t DrawnEnd;  // 1.30: the PageEnd the key loop last drew the page for
// 1.30: the PageEnd whose page the text area shows exactly as RedrawPage
// draws it. Every operation that draws over the text area ends with
// RedrawPage, which sets it; so does ShowPage.
extern int16_t ShownEnd;
inline int16_t StatusNumber() { return (int16_t)(PageEnd - 1); }

// Colours: two adjacent bytes, background first, as the executable holds
// them (1.30 saves them in place).
extern "C" uint8_t ColourSettings[2];
inline constexpr uint8_t& BackgroundColour = ColourSettings[0];
inline constexpr uint8_t& TextColour = ColourSettings[1];

// Status line (status_line.cpp). The drawing operations have C names: the
// fuzzers wrap them at link time (fuzz/CMakeLists.txt).
extern "C" void DrawStatusLine();
extern "C" void DrawStatusNumber(int16_t n);

// Page and keys (page.cpp, navigation.cpp, main.cpp)
extern "C" void RedrawPage();
// 1.30's overlays: pixel rows 0 to `last` cleared across the screen, and
// on closing cleared again and the page redrawn over them.
void ClearOverlay(int16_t last);
void CloseOverlay(int16_t last);
// 1.30: the page for PageEnd onto the screen, by a scroll and one line when
// the screen shows the page one line away, else by RedrawPage; DrawnEnd and
// ShownEnd become PageEnd.
void ShowPage();
extern "C" void DrawPage();  // 1.10: clear the page and draw it for PageEnd
// The PageEnd after `key` with `rows` rows a page and `lines` lines; any key
// but the six navigation keys, and a move the edge forbids, returns `end`.
int16_t Navigate(uint16_t key, int16_t rows, int16_t lines, int16_t end);
void FollowKey(uint16_t key);  // 1.10: move the view, scrolling or redrawing at once
// 1.30: PageEnd after `key`, the line index first extended as far as the
// move needs; the screen follows later, in ShowPage.
void MoveView(uint16_t key);

// Overlays and settings (help.cpp, settings.cpp, shell.cpp)
// 1.10: pixel rows 0 to `last` into a new SavedArea, the newest heap block.
FarPtr SaveScreenRows(int16_t last);
void HelpOverlay();
// Palette registers 0 and 15 from BackgroundColour and TextColour.
void SetUserPalette();
void CycleColour(uint8_t reg, uint8_t& setting);
void ShiftHerculesPicture(int16_t direction);
void SaveSettings();
void ShellEscape();
