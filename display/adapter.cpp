// adapter.cpp — finding out which display adapter the machine has, when no
// switch chose one: 1.10's detection with its driver codes, 1.30's shorter
// probe, the Hercules retrace watch both use, and the notice to a resident
// video extension. Core (both targets); BIOS and ports only through
// platform/.
#include "display/layout.h"

namespace {

constexpr uint8_t kMonoTextMode = 7;
constexpr uint8_t kStateAnswered = 0x1B;  // AX=1B00h: AL comes back 1Bh on a VGA BIOS
constexpr uint8_t kStatusNotRetrace = 0x80;
constexpr uint8_t kExtensionQuery = 0x91;  // AH of the query; any other AH back: loaded

// The Hercules retrace watch, with the answer for a card without it.
int16_t HerculesOr(int16_t none) { return HerculesRetraceProbe() ? kHercules : none; }

// 1.10: the EGA information tells an EGA on a monochrome display (BH) and
// one with 64 KB (BL 0) from the full one.
int16_t EgaKind(uint16_t info) {
  if (info >> 8) return kEgaMono;
  return (uint8_t)info == 0 ? kEga64K : kEga;
}

}  // namespace

// The status bit 7 of a Hercules card rises and falls with the retrace; an
// MDA never sets it. The watch lasts at most until the timer ticks on.
bool HerculesRetraceProbe() {
  uint32_t start = ReadTickCount();
  for (;;) {
    if (ReadHerculesStatus() & kStatusNotRetrace) return true;  // 3BAh status
    if (ReadTickCount() != start) return false;
  }
}

// The presence check of a chosen Hercules card: its status bit 7 rises and
// falls several times a tick, an MDA never sets it and a bus without a card
// reads all ones. The tick is read only every 64 status reads.
bool HerculesRetraceSeen() {
  uint32_t start = ReadTickCount();
  uint8_t seen = 0;
  for (uint8_t i = 1;; ++i) {
    seen |= (ReadHerculesStatus() & kStatusNotRetrace) ? 1 : 2;
    if (seen == 3) return true;
    if (!(i & 63) && ReadTickCount() - start >= 2) return false;
  }
}

// 1.30: mode 7 leaves only the Hercules question; otherwise VGA, EGA or CGA.
int16_t ProbeAdapter() {
  if (GetVideoMode() == kMonoTextMode) return HerculesOr(kMonoTextOnly);
  if (QueryVideoState() == kStateAnswered) return kVga;
  return (uint8_t)QueryEgaInfo() == kNoEgaBios ? kCga : kEga;
}

// 1.10: the display combination code first (VGA and MCGA BIOSes answer it),
// then the VGA state call, the EGA information and the video mode.
int16_t DetectAdapter() {
  switch ((uint8_t)QueryDisplayCombination()) {  // BL: the active display
    case 0x07:
    case 0x08: return kVga;
    case 0x0A:
    case 0x0B:
    case 0x0C: return kMcga;
    case 0x02: return kCga;
    case 0x01: return HerculesOr(kNotDetected);
    default: break;  // EGA (04h, 05h), none, or a code we do not know
  }
  if (QueryVideoState() == kStateAnswered) return kVga;
  uint16_t info = QueryEgaInfo();
  if ((uint8_t)info != kNoEgaBios) return EgaKind(info);
  if (GetVideoMode() == kMonoTextMode) return HerculesOr(kNotDetected);
  return kCga;
}

void CheckVideoExtension() {
  if (CallVideoExtension((uint16_t)(kExtensionQuery << 8)) != kExtensionQuery)
    CallVideoExtension(0x8041);
}
