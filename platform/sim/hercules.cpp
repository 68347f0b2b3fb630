// hercules.cpp — the monochrome card of the simulated PC: the 6845 CRT
// controller at 3B4h/3B5h, the mode control port 3B8h, the status port 3BAh
// and, on a Hercules card, the configuration switch 3BFh and the graphics
// picture of page 0 (B000h) or page 1 (B800h). An MDA has the same text side
// without graphics, configuration switch or retrace signature. Host side of
// the platform boundary.
#include <algorithm>

#include "pc.h"

namespace sim {

namespace {

// What the monochrome BIOS programs for mode 7 (80 × 25 text).
constexpr uint8_t kMonoTextCrtc[kCrtcRegisters] = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06,
                                                   0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};
constexpr uint8_t kBiosMonoModeControl = kModeHighResolution | kModeVideoEnable | kModeBlink;
constexpr uint32_t kBankBytes = 8192;
constexpr uint32_t kMonoGrey = 0xAAAAAA;
constexpr int kMaxPicturePx = 2048;

bool IsHercules() { return pc.machine == Machine::kHercules; }

}  // namespace

void PowerOnHercules() {
  std::copy(std::begin(kMonoTextCrtc), std::end(kMonoTextCrtc), pc.herc.crtc);
  pc.herc.crtc_index = 0;
  pc.herc.mode_control = kModeVideoEnable | kModeBlink;
  pc.herc.config = 0;
  pc.herc.status_reads = 0;
}

// Mode 7 by the BIOS: text CRTC values, text mode control, the page blanked.
void ProgramMonoText() {
  std::copy(std::begin(kMonoTextCrtc), std::end(kMonoTextCrtc), pc.herc.crtc);
  pc.herc.mode_control = kBiosMonoModeControl;
  for (uint32_t i = 0; i < 2048; ++i) SetRamWord(kMonoWindow + 2 * i, 0x0720);
}

// The 6845 index register is five bits wide; only registers 14 to 17
// (cursor and light pen) can be read back.
uint8_t ReadPort3B4() { return 0xFF; }
void WritePort3B4(uint8_t v) {
  if (IsMono()) pc.herc.crtc_index = v & 0x1F;
}
uint8_t ReadPort3B5() {
  uint8_t i = pc.herc.crtc_index;
  return (IsMono() && i >= 14 && i < kCrtcRegisters) ? pc.herc.crtc[i] : 0xFF;
}
void WritePort3B5(uint8_t v) {
  if (IsMono() && pc.herc.crtc_index < kCrtcRegisters) pc.herc.crtc[pc.herc.crtc_index] = v;
}

// The Hercules card reads its mode control back; on the MDA it is write-only.
uint8_t ReadPort3B8() { return IsHercules() ? pc.herc.mode_control : 0xFF; }
void WritePort3B8(uint8_t v) {
  if (IsMono()) pc.herc.mode_control = v;
  FramebufferChanged();
}

// Hercules: bit 7 is high except during the vertical retrace, a short stretch
// at the end of every period of reads. MDA: bit 7 never rises.
uint8_t ReadPort3BA() {
  if (!IsMono()) return 0xFF;
  if (!IsHercules()) return 0x00;
  uint32_t n = pc.herc.status_reads++;
  bool retrace = n % kRetracePeriodReads >= kRetracePeriodReads - kRetraceReads;
  return retrace ? 0x00 : kStatusNotRetrace;
}

void WritePort3BF(uint8_t v) {
  if (IsHercules()) pc.herc.config = v;
  FramebufferChanged();
}

// Graphics show only where the configuration switch allows them.
bool HerculesGraphicsShown() {
  return IsHercules() && (pc.herc.mode_control & kModeGraphics) &&
         (pc.herc.config & kConfigAllowGraphics);
}

// 640 × 392 or 408 from the CRTC: register 1 character columns of 16 pixels,
// register 6 rows of register 9 + 1 scan lines; scan line k of a row lies in
// bank k mod 4. Cost: one pass over the pixels.
void RenderHerculesGraphics(Picture& pic) {
  const uint8_t* crtc = pc.herc.crtc;
  int lines = crtc[kCrtcMaxScanLine] + 1;
  int stride = crtc[kCrtcHorizontalDisplayed] * 2;
  pic.kind = ScreenKind::kHerculesGraphics;
  pic.width_px = std::min(stride * 8, kMaxPicturePx);
  pic.height_px = std::min(crtc[kCrtcVerticalDisplayed] * lines, kMaxPicturePx);
  pic.rgb.assign((size_t)pic.width_px * pic.height_px * 3, 0);
  if (!(pc.herc.mode_control & kModeVideoEnable)) {
    pic.kind = ScreenKind::kBlank;
    return;
  }
  bool page1 = (pc.herc.mode_control & kModePage1) && (pc.herc.config & kConfigEnablePage1);
  uint32_t base = page1 ? kColourWindow : kMonoWindow;
  for (int y = 0; y < pic.height_px; ++y) {
    uint32_t bank = (uint32_t)(y % lines) & 3;
    for (int x = 0; x < pic.width_px; ++x) {
      uint32_t at = bank * kBankBytes + ((uint32_t)(y / lines * stride + x / 8) % kBankBytes);
      if ((RamByte(base + at) >> (7 - x % 8)) & 1) SetPixel(pic, x, y, kMonoGrey);
    }
  }
}

uint8_t CrtcRegister(int index) {
  return (index >= 0 && index < kCrtcRegisters) ? pc.herc.crtc[index] : 0;
}
uint8_t HerculesModeControl() { return pc.herc.mode_control; }
uint8_t HerculesConfig() { return pc.herc.config; }
void SetStatusReadCount(uint32_t reads) { pc.herc.status_reads = reads; }

}  // namespace sim
