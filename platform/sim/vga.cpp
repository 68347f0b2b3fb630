// vga.cpp — the EGA/VGA card of the simulated PC: the sequencer (map mask),
// the four 64 KiB planes behind A000h and the sixteen attribute palette
// registers, and the picture of the 16-colour planar modes. Write mode 0 with
// no set/reset and all bits enabled, read map 0: what the BIOS mode set leaves
// and the viewer never changes. Host side of the platform boundary.
#include <stdexcept>

#include "pc.h"

namespace sim {

namespace {

// The attribute palette the BIOS loads with every 16-colour mode.
constexpr uint8_t kDefaultPalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                         0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

int CheckedPlane(int plane) {
  if (plane < 0 || plane > 3) throw std::out_of_range("sim: no such plane");
  return plane;
}

}  // namespace

void ZeroPlanes() {
  if (!pc.vga.planes_dirty) return;
  for (std::vector<uint8_t>& plane : pc.vga.planes) plane.assign(kPlaneBytes, 0);
  pc.vga.planes_dirty = false;
}

void PowerOnVga() {
  ZeroPlanes();
  pc.vga.seq_index = 0;
  pc.vga.seq[kSeqReset] = 0x03;
  pc.vga.seq[kSeqClockingMode] = 0x00;
  pc.vga.seq[kSeqMapMask] = kMapMaskAllPlanes;
  pc.vga.seq[kSeqCharacterMap] = 0x00;
  pc.vga.seq[kSeqMemoryMode] = 0x02;
  SetPaletteDefaults();
}

void SetPaletteDefaults() {
  for (int i = 0; i < 16; ++i) pc.vga.palette[i] = kDefaultPalette[i];
}

// Ports exist on EGA and VGA machines only; elsewhere the bus is empty.
uint8_t ReadPort3C4() { return HasPlanes() ? pc.vga.seq_index : 0xFF; }
void WritePort3C4(uint8_t v) {
  if (HasPlanes()) pc.vga.seq_index = v;
}

uint8_t ReadPort3C5() {
  if (!HasPlanes() || pc.vga.seq_index >= kSeqRegisters) return 0xFF;
  return pc.vga.seq[pc.vga.seq_index];
}

void WritePort3C5(uint8_t v) {
  if (!HasPlanes() || pc.vga.seq_index >= kSeqRegisters) return;
  if (pc.vga.seq_index == kSeqMapMask) v &= kMapMaskAllPlanes;
  pc.vga.seq[pc.vga.seq_index] = v;
}

// Colour index of each pixel from the four planes, shown through its
// palette register. Cost: one pass over width × height pixels.
void RenderPlanar(Picture& pic, int width_px, int height_px) {
  pic.kind = ScreenKind::kPlanarGraphics;
  pic.width_px = width_px;
  pic.height_px = height_px;
  pic.rgb.assign((size_t)width_px * height_px * 3, 0);
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) colours[i] = EgaColour(pc.vga.palette[i]);
  int stride = width_px / 8;
  for (int y = 0; y < height_px; ++y) {
    for (int x = 0; x < width_px; ++x) {
      uint32_t at = (uint32_t)(y * stride + x / 8) % kPlaneBytes;
      int bit = 7 - x % 8, index = 0;
      for (int p = 0; p < 4; ++p) index |= ((pc.vga.planes[p][at] >> bit) & 1) << p;
      SetPixel(pic, x, y, colours[index]);
    }
  }
}

uint32_t EgaColour(uint8_t v) {
  auto channel = [v](int primary, int secondary) {
    return (uint32_t)(0xAA * ((v >> primary) & 1) + 0x55 * ((v >> secondary) & 1));
  };
  return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

uint8_t PaletteRegister(int reg) { return pc.vga.palette[reg & 15]; }
uint8_t MapMask() { return pc.vga.seq[kSeqMapMask]; }
uint8_t PlaneByte(int plane, uint16_t offset) { return pc.vga.planes[CheckedPlane(plane)][offset]; }
void SetPlaneByte(int plane, uint16_t offset, uint8_t v) {
  pc.vga.planes[CheckedPlane(plane)][offset] = v;
  pc.vga.planes_dirty = true;
}

}  // namespace sim
