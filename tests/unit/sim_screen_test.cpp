// The picture the simulated adapters show: planar EGA/VGA pixels through the
// palette, the CGA and Hercules interleaves with their page and size taken
// from the hardware state, and the text modes.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace {

void SetMode(uint8_t mode) {
  Regs r{};
  r.ax = mode;
  CallInterrupt(0x10, r);
}

TEST(SimScreenTest, EgaColourValuesFollowTheSixBitScheme) {
  struct Case {
    uint8_t value;
    uint32_t rgb;
  } cases[] = {{0x00, 0x000000}, {0x01, 0x0000AA}, {0x07, 0xAAAAAA}, {0x08, 0x000055},
               {0x14, 0xAA5500}, {0x38, 0x555555}, {0x3F, 0xFFFFFF}, {0x24, 0xFF0000}};
  for (const Case& c : cases) EXPECT_EQ(sim::EgaColour(c.value), c.rgb) << (int)c.value;
}

// Colour index of a pixel from the four planes, shown through its palette
// register: what the viewer's colour keys change.
TEST(SimScreenTest, PlanarPixelsShowThroughThePalette) {
  struct Case {
    sim::Machine machine;
    uint8_t mode;
    int height;
  } cases[] = {{sim::Machine::kEga, 0x10, 350}, {sim::Machine::kVga, 0x12, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    sim::Reset(c.machine);
    SetMode(c.mode);
    sim::SetPlaneByte(0, 0, 0x80);  // (0, 0): colour 1
    sim::SetPlaneByte(1, 0, 0x40);  // (1, 0): colour 2
    for (int p = 0; p < 4; ++p) sim::SetPlaneByte(p, 0, (uint8_t)(sim::PlaneByte(p, 0) | 0x20));
    sim::SetPlaneByte(2, 80 + 79, 0x01);  // (639, 1): colour 4
    uint16_t last = (uint16_t)((c.height - 1) * 80);
    for (int p = 0; p < 4; ++p) sim::SetPlaneByte(p, last, 0xFF);  // bottom row: colour 15
    Regs r{};
    r.ax = 0x1000;
    r.bx = 0x140F;  // palette register 15 := 14h
    CallInterrupt(0x10, r);

    sim::Picture pic = sim::RenderScreen();
    EXPECT_EQ(pic.kind, sim::ScreenKind::kPlanarGraphics);
    ASSERT_EQ(pic.width_px, 640);
    ASSERT_EQ(pic.height_px, c.height);
    EXPECT_EQ(pic.Pixel(0, 0), 0x0000AAu);
    EXPECT_EQ(pic.Pixel(1, 0), 0x00AA00u);
    EXPECT_EQ(pic.Pixel(2, 0), 0xAA5500u);  // colour 15 through the changed register
    EXPECT_EQ(pic.Pixel(3, 0), 0x000000u);
    EXPECT_EQ(pic.Pixel(639, 1), 0xAA0000u);
    EXPECT_EQ(pic.Pixel(7, c.height - 1), 0xAA5500u);
    EXPECT_EQ(pic.Pixel(8, c.height - 1), 0x000000u);
  }
}

TEST(SimScreenTest, CgaModeSixInterleavesTwoBanks) {
  sim::Reset(sim::Machine::kCga);
  SetMode(6);
  sim::PokeByte(0xB8000, 0x80);                        // row 0, x 0
  sim::PokeByte(0xB8000 + 8192, 0x01);                 // row 1, x 7
  sim::PokeByte(0xB8000 + 8192 + 99 * 80 + 79, 0x01);  // row 199, x 639
  sim::Picture pic = sim::RenderScreen();
  EXPECT_EQ(pic.kind, sim::ScreenKind::kCgaGraphics);
  ASSERT_EQ(pic.width_px, 640);
  ASSERT_EQ(pic.height_px, 200);
  EXPECT_EQ(pic.Pixel(0, 0), 0xFFFFFFu);
  EXPECT_EQ(pic.Pixel(1, 0), 0u);
  EXPECT_EQ(pic.Pixel(7, 1), 0xFFFFFFu);
  EXPECT_EQ(pic.Pixel(7, 0), 0u);
  EXPECT_EQ(pic.Pixel(639, 199), 0xFFFFFFu);
}

// The two stubs' Hercules graphics: page 0 with 98 rows, page 1 with 102;
// the picture's height is what the CRTC shows.
TEST(SimScreenTest, HerculesGraphicsShowTheChosenPageAsTheCrtcSizesIt) {
  struct Case {
    uint8_t mode_control, rows;
    uint32_t page, other;
    int height;
  } cases[] = {{0x0A, 98, 0xB0000, 0xB8000, 392}, {0x8A, 102, 0xB8000, 0xB0000, 408}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mode control " + std::to_string(c.mode_control));
    sim::Reset(sim::Machine::kHercules);
    OutByte(0x3BF, 0x03);
    OutWord(0x3B4, 0x2801);                       // 40 character columns of 16 pixels
    OutWord(0x3B4, (uint16_t)(c.rows << 8 | 6));  // displayed rows
    OutWord(0x3B4, 0x0309);                       // 4 scan lines a row
    OutByte(0x3B8, c.mode_control);
    for (int y : {0, 1, 2, 3, 4, c.height - 1}) {
      uint32_t offset = (uint32_t)(y / 4 * 80 + (y % 4) * 8192 + y % 80);
      sim::PokeByte(c.page + offset, 0x80);
    }
    sim::PokeByte(c.other + 1, 0xFF);
    sim::Picture pic = sim::RenderScreen();
    EXPECT_EQ(pic.kind, sim::ScreenKind::kHerculesGraphics);
    EXPECT_EQ(pic.mode, 7);
    ASSERT_EQ(pic.width_px, 640);
    ASSERT_EQ(pic.height_px, c.height);
    for (int y : {0, 1, 2, 3, 4, c.height - 1}) {
      EXPECT_EQ(pic.Pixel(y % 80 * 8, y), 0xAAAAAAu) << "row " << y;
      EXPECT_EQ(pic.Pixel(y % 80 * 8 + 1, y), 0u) << "row " << y;
    }
    EXPECT_EQ(pic.Pixel(8, 0), 0u);  // the other page's byte
  }
}

TEST(SimScreenTest, HerculesShowsTextOrNothingUnlessGraphicsAreAllowedAndEnabled) {
  sim::Reset(sim::Machine::kHercules);
  OutByte(0x3B8, 0x0A);  // the configuration switch still forbids graphics
  EXPECT_EQ(sim::RenderScreen().kind, sim::ScreenKind::kText);
  OutByte(0x3BF, 0x01);
  EXPECT_EQ(sim::RenderScreen().kind, sim::ScreenKind::kHerculesGraphics);
  OutByte(0x3B8, 0x02);  // video off while the CRTC is reprogrammed
  EXPECT_EQ(sim::RenderScreen().kind, sim::ScreenKind::kBlank);
  sim::Reset(sim::Machine::kMda);
  OutByte(0x3BF, 0x03);
  OutByte(0x3B8, 0x0A);
  EXPECT_EQ(sim::RenderScreen().kind, sim::ScreenKind::kText);
}

TEST(SimScreenTest, TextModesShowWhereCellsHoldCharacters) {
  sim::Reset(sim::Machine::kVga);
  sim::PokeWord(0xB8000 + 2 * 81, 0x1E41);  // 'A', yellow on blue, at column 1 row 1
  sim::Picture pic = sim::RenderScreen();
  EXPECT_EQ(pic.kind, sim::ScreenKind::kText);
  ASSERT_EQ(pic.width_px, 640);
  ASSERT_EQ(pic.height_px, 400);
  EXPECT_EQ(pic.Pixel(8 + 3, 16 + 8), 0xFFFF55u);
  EXPECT_EQ(pic.Pixel(8, 16), 0x0000AAu);
  EXPECT_EQ(pic.Pixel(3, 8), 0u);

  sim::Reset(sim::Machine::kMda);
  sim::PokeWord(0xB0000, 0x0741);
  sim::PokeWord(0xB0002, 0x7042);  // reverse video
  pic = sim::RenderScreen();
  ASSERT_EQ(pic.width_px, 720);
  ASSERT_EQ(pic.height_px, 350);
  EXPECT_EQ(pic.Pixel(3, 7), 0xAAAAAAu);
  EXPECT_EQ(pic.Pixel(9 + 3, 7), 0u);
  EXPECT_EQ(pic.Pixel(9, 0), 0xAAAAAAu);
  EXPECT_EQ(pic.Pixel(18 + 3, 7), 0u);
}

}  // namespace
