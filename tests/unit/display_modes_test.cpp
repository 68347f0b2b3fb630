// Entering and leaving the graphics modes: geometry, the Hercules CRTC
// programming as the ports see it, the text page left behind, and kinds
// without a graphics mode, which must reach no memory window.
#include <string>
#include <vector>

#include "display_fixture.h"
#include "viewer/viewer.h"

namespace {

using disptest::AdapterCase;
using disptest::Adapters;
using disptest::DisplayTest;

class ModesTest : public DisplayTest {};

TEST_F(ModesTest, GeometryAndPictureOfEveryMode) {
  // The rows pair with Adapters() by index, so both tables must keep the same order. Each `rows`
  // equals the adapter's bottom / 15 - 1: for VGA 479 / 15 = 31, so 30.
  struct Case {
    const char* adapter;
    uint8_t bios_mode;  // 7: the Hercules card's own programming
    int16_t rows;
    int height_px;
  } cases[] = {
      {"CGA", 0x06, 12, 200},
      {"EGA", 0x10, 22, 350},
      {"VGA", 0x12, 30, 480},
      {"Hercules", 7, kVersion == 110 ? 25 : 26, kVersion == 110 ? 392 : 408},
  };
  for (size_t i = 0; i < Adapters().size(); ++i) {
    const AdapterCase& a = Adapters()[i];
    const Case& c = cases[i];
    SCOPED_TRACE(a.name);
    RunOn(a, [&] {
      EXPECT_EQ(Screen.bottom, a.bottom);
      // 1.10 keeps the right bound in pixels, 1.30 in byte columns: 640 pixels make 80 columns,
      // the last being 79.
      EXPECT_EQ(Screen.right, kVersion == 110 ? 639 : 79);
      EXPECT_EQ(RowsPerPage(), c.rows);
      EXPECT_EQ(sim::VideoMode(), c.bios_mode);
      sim::Picture pic = sim::RenderScreen();
      EXPECT_EQ(pic.width_px, 640);
      EXPECT_EQ(pic.height_px, c.height_px);
      if (kVersion == 130) EXPECT_EQ(sim::Int10Log().front().ax, 0x9100);  // extension asked
    });
  }
}

// The ports in order: configuration, video off, twelve CRTC words, mode.
TEST_F(ModesTest, HerculesCrtcProgramming) {
  // Each word carries the CRTC register in its low byte and the value in its high byte, because a
  // word written to 3B4h also reaches the data port 3B5h. Register 6 counts the displayed
  // character rows and register 9 holds the scan lines per row less one: 62h = 98 rows of 4 lines
  // give 392 pixel rows in 1.10, 66h = 102 rows give 408 in 1.30.
  const std::vector<uint16_t> graphics =
      kVersion == 110 ? std::vector<uint16_t>{0x3300, 0x2801, 0x2D02, 0x0A03, 0x6404, 0x0B05,
                                              0x6206, 0x6207, 0x0208, 0x0309, 0x000A, 0x000B}
                      : std::vector<uint16_t>{0x3400, 0x2801, 0x2B02, 0x0703, 0x6904, 0x0005,
                                              0x6606, 0x6607, 0x0208, 0x0309, 0x0C0A, 0x0D0B};
  const std::vector<uint16_t> text = {0x6100, 0x5001, 0x5202, 0x0F03, 0x1904, 0x0605,
                                      0x1906, 0x1907, 0x0208, 0x0D09, 0x0B0A, 0x0C0B};
  // Bit 7 selects the second graphics page at B8000h, which 1.30 uses. Bit 3 enables video; with
  // it cleared the port gets 02h or 82h, and that write must come before the text words.
  const uint8_t mode = kVersion == 110 ? 0x0A : 0x8A;
  std::vector<sim::PortWrite> want = {{0x3BF, 0x03, false}, {0x3B8, 0x20, false}};
  for (uint16_t w : graphics) want.push_back({0x3B4, w, true});
  want.push_back({0x3B8, mode, false});
  want.push_back({0x3B8, (uint16_t)(mode & ~0x08), false});
  for (uint16_t w : text) want.push_back({0x3B4, w, true});
  want.push_back({0x3B8, 0x28, false});

  // The mode is not entered beforehand and the trace is cleared inside the run, so it holds just
  // the writes of the two calls, 29 in all.
  RunOn(
      sim::Machine::kHercules, kHercules,
      [&] {
        sim::ClearPortTrace();
        HerculesGraphicsOn();
        HerculesTextOn();
      },
      false);
  const std::vector<sim::PortWrite>& got = sim::PortTrace();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].port, want[i].port);
    EXPECT_EQ(got[i].value, want[i].value);
    EXPECT_EQ(got[i].word, want[i].word);
  }
  EXPECT_EQ(sim::HerculesConfig(), 3);
}

// The mode entry clears the graphics page; reprogramming after a change of
// register 2 keeps the picture and sends the new value.
TEST_F(ModesTest, HerculesPageClearedOnEntryOnly) {
  const uint32_t page = kVersion == 110 ? 0xB0000 : 0xB8000;
  // The table is global, so its entry is put back after the run. An ASSERT that fails in the body
  // leaves only the lambda, and the restore still happens.
  const uint16_t saved = HerculesGraphicsCrtc[2];
  RunOn(sim::Machine::kHercules, kHercules, [&] {
    for (uint32_t o = 0; o < 32768; ++o) EXPECT_EQ(sim::PeekByte(page + o), 0) << o;
    for (uint32_t o = 0; o < 32768; ++o) sim::PokeByte(page + o, 0x5A);
    HerculesGraphicsCrtc[2] = (uint16_t)(saved + 0x0100);
    sim::ClearPortTrace();
    HerculesGraphicsOn();
    for (uint32_t o = 0; o < 32768; ++o) ASSERT_EQ(sim::PeekByte(page + o), 0x5A) << o;
    // Entry 4 is register 2: the writes to 3BFh and 3B8h come first, then registers 0 and 1.
    // Adding 0100h raises only the value byte, from 2D02h to 2E02h in 1.10.
    EXPECT_EQ(sim::PortTrace()[4].value, saved + 0x0100);
    EXPECT_EQ(sim::CrtcRegister(2), (saved >> 8) + 1);
  });
  HerculesGraphicsCrtc[2] = saved;
}

// Mode 3 for the BIOS modes; the Hercules text programming, a blank text
// page of 2048 cells and the cursor word 1 for Hercules.
TEST_F(ModesTest, LeaveGraphicsModeOnEveryAdapter) {
  for (const AdapterCase& a : Adapters()) {
    SCOPED_TRACE(a.name);
    RunOn(a, [&] {
      sim::PokeWord(0x450, 0x1234);
      // The fill runs past the 4096 bytes of the text page, so a clear that goes too far shows at
      // offset 4096.
      for (uint32_t o = 0; o < 4200; ++o) sim::PokeByte(0xB0000 + o, 0x41);
      LeaveGraphicsMode();
      if (a.kind != kHercules) {
        EXPECT_EQ(sim::VideoMode(), 3);
        // Leaves only this adapter's body; the loop goes on with the next one.
        return;
      }
      for (uint32_t o = 0; o < 4096; o += 2) ASSERT_EQ(sim::PeekWord(0xB0000 + o), 0x0720) << o;
      EXPECT_EQ(sim::PeekByte(0xB0000 + 4096), 0x41);
      EXPECT_EQ(sim::PeekWord(0x450), 0x0001);
      EXPECT_EQ(sim::HerculesModeControl(), 0x28);
      EXPECT_EQ(sim::CrtcRegister(1), 0x50);
      EXPECT_EQ(sim::CrtcRegister(9), 0x0D);
      EXPECT_EQ(sim::HerculesConfig(), 3);
    });
  }
}

// Every kind but 1, 3, 7 and 9: no mode set, no geometry (1.30 sets its
// right bound), and no operation writes a window or a video port.
TEST_F(ModesTest, KindsWithoutAGraphicsMode) {
  for (int16_t kind :
       {kAdapterNone, kMcga, kEga64K, kEgaMono, kMonoTextOnly, kNotDetected}) {
    SCOPED_TRACE(kind);
    // RunOn sets the kind but does not enter the mode, so the body can paint the memory first and
    // then watch its own EnterGraphicsMode call.
    RunOn(
        sim::Machine::kVga, kind,
        [&] {
          for (uint32_t o = 0; o < 65536; ++o)
            for (int p = 0; p < 4; ++p) sim::SetPlaneByte(p, (uint16_t)o, 0x5A);
          for (uint32_t o = 0; o < 32768; ++o) sim::PokeByte(0xB8000 + o, 0x5A);
          sim::ClearPortTrace();
          // The log already holds earlier calls, so the check after entry starts at this index. AH
          // = 00h is the BIOS function that sets a mode; other calls are allowed.
          size_t bios_calls = sim::Int10Log().size();
          EnterGraphicsMode();
          EXPECT_EQ(Screen.bottom, 0);
          EXPECT_EQ(Screen.right, kVersion == 110 ? 0 : 79);
          for (size_t i = bios_calls; i < sim::Int10Log().size(); ++i)
            EXPECT_NE(sim::Int10Log()[i].ax >> 8, 0) << "a mode was set";

          FarPtr line = disptest::PlaceLine("A\xA1\xA1" + disptest::kEnd);
          FarPtr block = MakeFar(disptest::kBlockSeg, 0);
          ClearPixelRows(0, 0, 640, 100);
          DrawTextLine(0, 0, 15, line);
          DrawNearText(0, 15, 15, "AB\r");
          DrawStatusLine();
          DrawStatusNumber(12);
          if constexpr (kVersion == 110) {
            SaveArea(0, 0, 640, 10, block);
            EXPECT_EQ(FarPeekWord(block), 639);  // the header is still written
            FarPokeWord(MakeFar(block.seg, 2), 10);
            RestoreArea(0, 0, 15, block);
            ScrollTextUp();
            ScrollTextDown();
          }

          EXPECT_TRUE(sim::PortTrace().empty());
          EXPECT_EQ(sim::UnbackedWrites(), 0u);
          for (uint32_t o = 0; o < 65536; ++o)
            for (int p = 0; p < 4; ++p) ASSERT_EQ(sim::PlaneByte(p, (uint16_t)o), 0x5A);
          for (uint32_t o = 0; o < 32768; ++o) ASSERT_EQ(sim::PeekByte(0xB8000 + o), 0x5A);

          // Counted again so that calls made while drawing stay out of the check. For these kinds
          // 1.10 must make no BIOS call on leaving, while 1.30 must end in mode 3 although no
          // graphics mode was entered.
          bios_calls = sim::Int10Log().size();
          LeaveGraphicsMode();
          if (kVersion == 110)
            EXPECT_EQ(sim::Int10Log().size(), bios_calls);
          else
            EXPECT_EQ(sim::VideoMode(), 3);
        },
        false);
  }
}

}  // namespace
