// screen.cpp — the picture the simulated PC's adapter shows: the BIOS mode
// (or, on a Hercules card, the mode control port) chooses the CGA, planar,
// Hercules or text rendering. Text is drawn without a font: a block of the
// cell's foreground colour where the cell holds a visible character. Host
// side of the platform boundary.
#include <stdexcept>

#include "pc.h"

namespace sim {

namespace {

constexpr uint32_t kCgaWhite = 0xFFFFFF;
constexpr uint32_t kMonoGrey = 0xAAAAAA;
constexpr uint32_t kMonoBright = 0xFFFFFF;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

void StartPicture(Picture& pic, ScreenKind kind, int width_px, int height_px) {
  pic.kind = kind;
  pic.width_px = width_px;
  pic.height_px = height_px;
  pic.rgb.assign((size_t)width_px * height_px * 3, 0);
}

bool Visible(uint8_t ch) { return ch != 0x00 && ch != 0x20 && ch != 0xFF; }

// The CGA's sixteen text colours; colour 6 is brown, not dark yellow.
uint32_t RgbiColour(int i) {
  uint32_t low = (i & 8) ? 0x55 : 0;
  uint32_t r = ((i & 4) ? 0xAA : 0) + low, g = ((i & 2) ? 0xAA : 0) + low;
  uint32_t b = ((i & 1) ? 0xAA : 0) + low;
  if (i == 6) g = 0x55;
  return r << 16 | g << 8 | b;
}

// Colour text at B8000h: 8 × 16 cells; EGA and VGA show the attribute
// colours through their palette registers.
uint32_t TextColour(int index) {
  return HasPlanes() ? EgaColour(pc.vga.palette[index & 15]) : RgbiColour(index & 15);
}

void FillCell(Picture& pic, int col, int row, int cell_w, int cell_h, uint32_t fg, uint32_t bg,
              bool glyph) {
  for (int y = 0; y < cell_h; ++y)
    for (int x = 0; x < cell_w; ++x) {
      bool ink = glyph && y >= 3 && y < cell_h - 3 && x >= 1 && x < cell_w - 2;
      SetPixel(pic, col * cell_w + x, row * cell_h + y, ink ? fg : bg);
    }
}

void RenderColourText(Picture& pic) {
  StartPicture(pic, ScreenKind::kText, 640, 400);
  for (int row = 0; row < kTextRows; ++row)
    for (int col = 0; col < kTextColumns; ++col) {
      uint32_t at = kColourWindow + 2u * (row * kTextColumns + col);
      uint8_t ch = RamByte(at), attr = RamByte(at + 1);
      FillCell(pic, col, row, 8, 16, TextColour(attr & 15), TextColour((attr >> 4) & 7),
               Visible(ch));
    }
}

// Monochrome text at B0000h: 9 × 14 cells; attribute 70h is reverse video,
// 00h, 08h, 80h and 88h show nothing, bit 3 is high intensity.
void RenderMonoText(Picture& pic) {
  StartPicture(pic, ScreenKind::kText, 720, 350);
  if (!(pc.herc.mode_control & kModeVideoEnable)) {
    pic.kind = ScreenKind::kBlank;
    return;
  }
  for (int row = 0; row < kTextRows; ++row)
    for (int col = 0; col < kTextColumns; ++col) {
      uint32_t at = kMonoWindow + 2u * (row * kTextColumns + col);
      uint8_t ch = RamByte(at), attr = RamByte(at + 1);
      bool reverse = (attr & 0x77) == 0x70, shown = (attr & 0x07) != 0 || reverse;
      uint32_t ink = (attr & 0x08) ? kMonoBright : kMonoGrey;
      FillCell(pic, col, row, 9, 14, reverse ? 0 : ink, reverse ? kMonoGrey : 0,
               shown && Visible(ch));
    }
}

// Mode 6: 640 × 200, even rows in the bank at 0, odd rows in the bank at 2000h.
void RenderCgaGraphics(Picture& pic) {
  StartPicture(pic, ScreenKind::kCgaGraphics, 640, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) {
      uint32_t at = kColourWindow + (uint32_t)(y / 2 * 80 + (y % 2) * 8192 + x / 8);
      if ((RamByte(at) >> (7 - x % 8)) & 1) SetPixel(pic, x, y, kCgaWhite);
    }
}

}  // namespace

void SetPixel(Picture& pic, int x, int y, uint32_t rgb) {
  size_t at = ((size_t)y * pic.width_px + x) * 3;
  pic.rgb[at] = (uint8_t)(rgb >> 16);
  pic.rgb[at + 1] = (uint8_t)(rgb >> 8);
  pic.rgb[at + 2] = (uint8_t)rgb;
}

uint32_t Picture::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_px || y >= height_px)
    throw std::out_of_range("sim: pixel outside the picture");
  size_t at = ((size_t)y * width_px + x) * 3;
  return (uint32_t)rgb[at] << 16 | (uint32_t)rgb[at + 1] << 8 | rgb[at + 2];
}

Picture RenderScreen() {
  Picture pic{};
  pic.mode = VideoMode();
  if (IsMono()) {
    if (HerculesGraphicsShown())
      RenderHerculesGraphics(pic);
    else
      RenderMonoText(pic);
    return pic;
  }
  switch (pic.mode) {
    case 0x00:
    case 0x01:
    case 0x02:
    case 0x03: RenderColourText(pic); break;
    case 0x06: RenderCgaGraphics(pic); break;
    case 0x0D: RenderPlanar(pic, 320, 200); break;
    case 0x0E: RenderPlanar(pic, 640, 200); break;
    case 0x0F:
    case 0x10: RenderPlanar(pic, 640, 350); break;
    case 0x11:
    case 0x12: RenderPlanar(pic, 640, 480); break;
    default: StartPicture(pic, ScreenKind::kBlank, 640, 400); break;  // modes 4, 5, 13h
  }
  return pic;
}

}  // namespace sim
