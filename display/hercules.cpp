// hercules.cpp — the Hercules card's graphics and text modes, which the BIOS
// does not know: the two 6845 CRTC tables and their programming, and the
// clearing of the graphics and text pages. Core (both targets); ports and
// memory only through platform/.
//
// 1.10 shows 98 character rows of 4 scan lines (392 pixel rows) on page 0,
// 1.30 shows 102 (408) on page 1; 40 characters of 16 pixels give 640.
#include "display/layout.h"

namespace {

// One 16-bit table word: the 6845 register index low, its value high.
constexpr uint16_t Pair(uint8_t reg, uint8_t value) { return (uint16_t)(reg | value << 8); }

constexpr bool k110 = (kVersion == 110);

constexpr uint8_t kConfigGraphicsAndPage1 = 0x03;
constexpr uint8_t kModeVideoEnable = 0x08;
constexpr uint8_t kModeGraphics = k110 ? 0x0A : 0x8A;  // graphics, video on; 1.30 page 1
constexpr uint8_t kModeText = 0x28;                    // text, video on, blink

constexpr uint16_t kMonoWindow = 0xB000;
constexpr uint16_t kTextCells = 2048;
constexpr uint16_t kBlankTextCell = 0x0720;  // space, attribute 7

}  // namespace

// Initialised data of the image: in 1.30 the link takes the file offset of
// the register-2 value (this symbol + 5) as the saved picture shift.
extern "C" {
uint16_t HerculesGraphicsCrtc[12] = {
    Pair(0, k110 ? 0x33 : 0x34),   // R0 horizontal total
    Pair(1, 0x28),                 // R1 horizontal displayed: 40 characters
    Pair(2, k110 ? 0x2D : 0x2B),   // R2 horizontal sync position (1.30: F5/F6 move it)
    Pair(3, k110 ? 0x0A : 0x07),   // R3 sync width
    Pair(4, k110 ? 0x64 : 0x69),   // R4 vertical total
    Pair(5, k110 ? 0x0B : 0x00),   // R5 vertical total adjust
    Pair(6, k110 ? 0x62 : 0x66),   // R6 vertical displayed: 98 or 102 rows
    Pair(7, k110 ? 0x62 : 0x66),   // R7 vertical sync position
    Pair(8, 0x02),                 // R8 interlace mode
    Pair(9, 0x03),                 // R9 maximum scan line: 4 scan lines a row
    Pair(10, k110 ? 0x00 : 0x0C),  // R10 cursor start
    Pair(11, k110 ? 0x00 : 0x0D),  // R11 cursor end
};
}

const uint16_t HerculesTextCrtc[12] = {
    Pair(0, 0x61),   // R0 horizontal total
    Pair(1, 0x50),   // R1 horizontal displayed: 80 characters
    Pair(2, 0x52),   // R2 horizontal sync position
    Pair(3, 0x0F),   // R3 sync width
    Pair(4, 0x19),   // R4 vertical total
    Pair(5, 0x06),   // R5 vertical total adjust
    Pair(6, 0x19),   // R6 vertical displayed: 25 rows
    Pair(7, 0x19),   // R7 vertical sync position
    Pair(8, 0x02),   // R8 interlace mode
    Pair(9, 0x0D),   // R9 maximum scan line: 14 scan lines a row
    Pair(10, 0x0B),  // R10 cursor start
    Pair(11, 0x0C),  // R11 cursor end
};

void HerculesGraphicsOn() {
  WriteHerculesConfig(kConfigGraphicsAndPage1);  // 3BFh configuration switch
  ProgramHerculesCrtc(HerculesGraphicsCrtc);
  WriteHerculesModeControl(kModeGraphics);  // 3B8h mode control
}

void HerculesTextOn() {
  ProgramHerculesCrtc(HerculesTextCrtc);
  WriteHerculesModeControl(kModeText);  // 3B8h mode control
}

// The display stays dark from here until the caller writes its mode control.
void ProgramHerculesCrtc(const uint16_t* table) {
  WriteHerculesModeControl(
      (uint8_t)(ReadHerculesModeControl() & ~kModeVideoEnable));  // 3B8h: video off
  for (uint8_t i = 0; i < 12; ++i) WriteCrtcPair(table[i]);       // 3B4h index, 3B5h data
}

// The four banks whole, the 32 bytes behind each bank's last row too: one
// walk of four rows of a bank each (the Hercules layout is entered).
void ClearHerculesPage() { FillRows(0, 0, kBankBytes, 4); }

void BlankHerculesTextPage() {
  SetFs(kMonoWindow);
  for (uint16_t i = 0; i < kTextCells; ++i) WriteFs16((uint16_t)(2 * i), kBlankTextCell);
  ResetBiosCursorWord();
}
