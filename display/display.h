// display.h — adapter selection, video modes, framebuffer geometry, raster
// operations and the glyph line renderer. Core (both targets); reaches the
// hardware only through platform.h.
//
// Horizontal coordinates: 1.10 operations take pixel columns (only x div 8
// counts), 1.30 operations take byte (cell) columns; inside display/ every
// position is a cell column (layout.h).
#pragma once
#include <stdint.h>

#include "platform/adapters.h"
#include "platform/platform.h"

extern int16_t AdapterKind;

// Right bound (639 pixel column in 1.10, 79 cell column in 1.30), bottom
// (199, 349, 479, 392 or 408) and rows per page, set at every mode entry.
struct ScreenGeometry {
  int16_t right;
  int16_t bottom;
};
extern ScreenGeometry Screen;

bool HasGraphicsMode();  // AdapterKind is one of kAdapters
// The kind the first command-line argument names ("/V", "/E", "/C" or "/H",
// either case, and nothing more), else kAdapterNone (adapter_switch.cpp).
int16_t SwitchedAdapter();

// Modes (modes.cpp, adapter.cpp, layout.cpp)
bool EnterGraphicsMode();  // false: the adapter of AdapterKind is not there
void LeaveGraphicsMode();
int16_t DetectAdapter();  // 1.10: driver code 1, 2, 3, 4, 5, 7, 9 or -2
int16_t ProbeAdapter();   // 1.30: 1, 3, 7, 9 or -1
bool HerculesRetraceProbe();
bool HerculesRetraceSeen();  // bit 7 of 3BAh both set and clear within two ticks
void CheckVideoExtension();

// Hercules (hercules.cpp). Twelve words, index low, value high, registers 0
// to 11. The graphics table is initialised data: in 1.30 its register-2
// value is a user setting saved into the executable.
extern "C" uint16_t HerculesGraphicsCrtc[12];
extern const uint16_t HerculesTextCrtc[12];
void HerculesGraphicsOn();
void HerculesTextOn();
void ProgramHerculesCrtc(const uint16_t* table);
extern "C" void ClearHerculesPage();  // C names: the fuzzers wrap both
extern "C" void BlankHerculesTextPage();

// Framebuffer layout (layout.cpp): the offset of pixel row y in the window
// of a kind, and the window of the mode entered: A000 EGA/VGA, B800 CGA,
// Hercules B000 (1.10, page 0) or B800 (1.30, page 1).
uint16_t RowOffset(int16_t kind, int16_t y);
uint16_t WindowSegment();

// Raster operations (raster.cpp). The C names here and below are for the
// fuzzers, which wrap these at link time (fuzz/CMakeLists.txt).
extern "C" void ClearPixelRows(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void SaveArea(int16_t x1, int16_t y1, int16_t x2, int16_t y2, FarPtr block);  // 1.10
extern "C" void RestoreArea(int16_t x, int16_t y, uint8_t colour, FarPtr block);         // 1.10
// The text area one text row up or down, the exposed text row left as it
// was; the scrolls then clear it (in 1.30 the map mask is left at 15).
extern "C" void MoveTextRows(bool up);
extern "C" void ScrollTextUp();    // 1.10
extern "C" void ScrollTextDown();  // 1.10
int16_t RowsPerPage();  // (bottom - 15) div 15, signed
// The status line's ground from pixel row `top`: EGA/VGA rows top to
// top + 15 in plane 1 (the map mask is left at it), CGA and Hercules a
// dotted row.
void DrawGround(int16_t top);

// Text (text_line.cpp). A line ends with CR in 1.10, NUL in 1.30.
extern "C" void DrawTextLine(int16_t x, int16_t y, uint8_t colour, FarPtr line);
// The same for the viewer's own texts, which live in the program's data.
extern "C" void DrawNearText(int16_t x, int16_t y, uint8_t colour, const char* text);
