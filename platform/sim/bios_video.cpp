// bios_video.cpp — the video BIOS of the simulated PC (INT 10h): mode set and
// query, palette registers, and the identification calls that adapter
// detection makes, answered per machine or as a test set them. Every call is
// logged; a resident video extension, when a test installs one, sees each
// call first. Host side of the platform boundary.
#include "pc.h"

namespace sim {

namespace {

constexpr uint32_t kBdaMode = 0x449, kBdaColumns = 0x44A, kBdaPageBytes = 0x44C;
constexpr uint32_t kBdaPageStart = 0x44E, kBdaCursors = 0x450, kBdaActivePage = 0x462;
constexpr uint32_t kBdaCrtcPort = 0x463, kBdaRows = 0x484;
constexpr uint16_t kBlankCell = 0x0720;  // space, light grey on black

bool Supported(uint8_t mode) {
  switch (pc.machine) {
    case Machine::kCga: return mode <= 6;
    case Machine::kEga: return mode <= 6 || (mode >= 0x0D && mode <= 0x10);
    case Machine::kVga: return mode <= 6 || (mode >= 0x0D && mode <= 0x13);
    case Machine::kHercules:
    case Machine::kMda: return true;  // the mono BIOS makes every mode 7
  }
  return false;
}

bool FortyColumns(uint8_t mode) {
  return mode == 0 || mode == 1 || mode == 4 || mode == 5 || mode == 0x0D || mode == 0x13;
}

void ClearFramebuffer(uint8_t mode) {
  if (mode <= 3) {
    FillRamWords(kColourWindow, kBlankCell, 8192);
  } else if (mode <= 6) {
    FillRam(kColourWindow, 0, 16384);
  } else {
    ZeroPlanes();
  }
}

void WriteModeToBda(uint8_t mode) {
  SetRamByte(kBdaMode, mode);
  SetRamWord(kBdaColumns, FortyColumns(mode) ? 40 : 80);
  SetRamWord(kBdaPageBytes, mode == 7 || mode <= 3 ? 4096 : 16384);
  SetRamWord(kBdaPageStart, 0);
  for (uint32_t page = 0; page < 8; ++page) SetRamWord(kBdaCursors + 2 * page, 0);
  SetRamByte(kBdaActivePage, 0);
  SetRamWord(kBdaCrtcPort, IsMono() ? 0x3B4 : 0x3D4);
  if (HasPlanes()) SetRamByte(kBdaRows, 24);
}

// AH=00h. EGA/VGA keep the framebuffer when AL bit 7 is set; every mode set
// there loads the default palette and enables all planes.
void SetMode(uint8_t al) {
  uint8_t mode = HasPlanes() ? (uint8_t)(al & 0x7F) : al;
  if (!Supported(mode)) return;
  if (IsMono()) {
    ProgramMonoText();
    mode = 7;
  } else {
    if (!(HasPlanes() && (al & 0x80))) ClearFramebuffer(mode);
    if (HasPlanes()) {
      SetPaletteDefaults();
      pc.vga.seq[kSeqMapMask] = kMapMaskAllPlanes;
    }
  }
  pc.video.mode = mode;
  pc.video.mode_set = true;
  FramebufferChanged();
  WriteModeToBda(mode);
}

void ReportMode(Regs& r) {
  uint8_t mode = VideoMode();
  r.ax = (uint16_t)((FortyColumns(mode) ? 40 : 80) << 8 | mode);
  r.bx = (uint16_t)(r.bx & 0x00FF);  // BH: active page 0
}

// AX=1000h: BL register, BH value. Only EGA and VGA have the registers.
void LoadPaletteRegister(uint8_t reg, uint8_t value) {
  pc.video.palette_log.push_back(PaletteCall{reg, value});
  if (HasPlanes() && reg < 16) pc.vga.palette[reg] = value & 0x3F;
}

void ReportEgaInfo(Regs& r) {
  if (!pc.video.answers.ega_info) return;
  r.bx = pc.video.answers.ega_info_bx;
  r.cx = pc.video.answers.ega_info_cx;
}

void ReportDisplayCombination(Regs& r) {
  if (!pc.video.answers.display_combination) return;
  r.ax = (uint16_t)((r.ax & 0xFF00) | 0x1A);
  r.bx = pc.video.answers.display_combination_bx;
}

// AX=1B00h. Only AL is answered: on the host ES:DI does not name the
// caller's near buffer, so the 64 bytes of state are not stored.
void ReportState(Regs& r) {
  if (pc.video.answers.state_info && (r.ax & 0xFF) == 0x00)
    r.ax = (uint16_t)((r.ax & 0xFF00) | 0x1B);
}

VideoAnswers AnswersFor(Machine m) {
  VideoAnswers a{};
  a.initial_mode = (m == Machine::kHercules || m == Machine::kMda) ? 7 : 3;
  if (m == Machine::kEga || m == Machine::kVga) {
    a.ega_info = true;
    a.ega_info_bx = 0x0003;  // colour display, 256 KB
    a.ega_info_cx = 0x0009;
  }
  if (m == Machine::kVga) {
    a.display_combination = true;
    a.display_combination_bx = 0x0008;  // VGA with analog colour display
    a.state_info = true;
  }
  return a;
}

}  // namespace

void PowerOnVideoBios() {
  pc.video = BiosVideo{};
  pc.video.answers = AnswersFor(pc.machine);
  pc.video.mode = pc.video.answers.initial_mode;
  uint32_t text = IsMono() ? kMonoWindow : kColourWindow;
  FillRamWords(text, kBlankCell, IsMono() ? 2048u : 8192u);
  WriteModeToBda(pc.video.mode);
}

void Int10(Regs& r) {
  pc.video.log.push_back(Int10Call{r.ax, r.bx});
  if (pc.video.extension && pc.video.extension(r)) return;
  uint8_t ah = (uint8_t)(r.ax >> 8), al = (uint8_t)r.ax;
  switch (ah) {
    case 0x00: SetMode(al); break;
    case 0x0F: ReportMode(r); break;
    case 0x10:
      if (al == 0x00) LoadPaletteRegister((uint8_t)r.bx, (uint8_t)(r.bx >> 8));
      break;
    case 0x12:
      if ((uint8_t)r.bx == 0x10) ReportEgaInfo(r);
      break;
    case 0x1A:
      if (al == 0x00) ReportDisplayCombination(r);
      break;
    case 0x1B: ReportState(r); break;
    default: break;  // includes 91h and 8041h: no extension, no answer
  }
}

uint8_t VideoMode() {
  if (IsMono()) return 7;
  return pc.video.mode_set ? pc.video.mode : pc.video.answers.initial_mode;
}

VideoAnswers& VideoBiosAnswers() { return pc.video.answers; }
void InstallVideoExtension(std::function<bool(Regs&)> handler) {
  pc.video.extension = std::move(handler);
}
const std::vector<Int10Call>& Int10Log() { return pc.video.log; }
const std::vector<PaletteCall>& PaletteLog() { return pc.video.palette_log; }

}  // namespace sim
