// The simulated video BIOS: what each machine answers to the identification
// calls, the mode set and its side effects, palette registers, the resident
// extension hook and the call log.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace {

Regs Int10(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
  Regs r{};
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  CallInterrupt(0x10, r);
  return r;
}

TEST(SimVideoBiosTest, IdentificationCallsAnswerPerMachine) {
  struct Case {
    sim::Machine machine;
    uint8_t mode;             // AL after AH=0Fh
    uint16_t ega_bx, ega_cx;  // after AH=12h BL=10h (BX=10h, CX=0 in)
    uint16_t dcc_ax, dcc_bx;  // after AX=1A00h (BX=0 in)
    uint8_t state_al;         // AL after AX=1B00h
  } cases[] = {
      {sim::Machine::kCga, 3, 0x0010, 0, 0x1A00, 0, 0x00},
      {sim::Machine::kEga, 3, 0x0003, 9, 0x1A00, 0, 0x00},
      {sim::Machine::kVga, 3, 0x0003, 9, 0x1A1A, 0x0008, 0x1B},
      {sim::Machine::kHercules, 7, 0x0010, 0, 0x1A00, 0, 0x00},
      {sim::Machine::kMda, 7, 0x0010, 0, 0x1A00, 0, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("machine " + std::to_string((int)c.machine));
    sim::Reset(c.machine);
    EXPECT_EQ((uint8_t)Int10(0x0F00).ax, c.mode);
    Regs ega = Int10(0x1200, 0x0010);
    EXPECT_EQ(ega.bx, c.ega_bx);
    EXPECT_EQ(ega.cx, c.ega_cx);
    Regs dcc = Int10(0x1A00);
    EXPECT_EQ(dcc.ax, c.dcc_ax);
    EXPECT_EQ(dcc.bx, c.dcc_bx);
    EXPECT_EQ((uint8_t)Int10(0x1B00).ax, c.state_al);
  }
}

// A test sets the answers to emulate what the machine types do not cover.
TEST(SimVideoBiosTest, TestSetAnswersStandForOtherAdapters) {
  sim::Reset(sim::Machine::kCga);  // MCGA: CGA memory, PS/2 BIOS calls
  sim::VideoBiosAnswers().display_combination = true;
  sim::VideoBiosAnswers().display_combination_bx = 0x000C;
  sim::VideoBiosAnswers().state_info = true;
  EXPECT_EQ(Int10(0x1A00).bx, 0x000C);
  EXPECT_EQ((uint8_t)Int10(0x1B00).ax, 0x1B);

  sim::Reset(sim::Machine::kEga);  // EGA on a monochrome display, 64 KB
  sim::VideoBiosAnswers().initial_mode = 7;
  sim::VideoBiosAnswers().ega_info_bx = 0x0100;
  EXPECT_EQ((uint8_t)Int10(0x0F00).ax, 7);
  EXPECT_EQ(Int10(0x1200, 0x0010).bx, 0x0100);
}

// A mode set clears the mode's framebuffer; on EGA/VGA it also loads the
// default palette and enables all four planes.
TEST(SimVideoBiosTest, ModeSetClearsAndLoadsTheDefaults) {
  const uint8_t defaults[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
  for (sim::Machine m : {sim::Machine::kEga, sim::Machine::kVga}) {
    for (uint8_t mode : {0x10, 0x12, 0x03}) {
      if (m == sim::Machine::kEga && mode == 0x12) continue;
      SCOPED_TRACE("machine " + std::to_string((int)m) + " mode " + std::to_string(mode));
      sim::Reset(m);
      for (int p = 0; p < 4; ++p) sim::SetPlaneByte(p, 1000, 0xFF);
      sim::PokeWord(0xB8000, 0x1F41);
      Int10(0x1000, 0x3F00);
      OutWord(0x3C4, 0x0102);
      sim::PokeWord(0x450, 0x0001);
      Int10(mode);
      EXPECT_EQ(sim::VideoMode(), mode);
      EXPECT_EQ(sim::PeekByte(0x449), mode);
      EXPECT_EQ(sim::PeekWord(0x450), 0);  // cursor of page 0
      EXPECT_EQ(sim::MapMask(), 0x0F);
      for (int i = 0; i < 16; ++i) EXPECT_EQ(sim::PaletteRegister(i), defaults[i]) << i;
      if (mode == 0x03) {
        EXPECT_EQ(sim::PeekWord(0xB8000), 0x0720);
      } else {
        for (int p = 0; p < 4; ++p) EXPECT_EQ(sim::PlaneByte(p, 1000), 0) << p;
      }
    }
  }
}

TEST(SimVideoBiosTest, CgaModeSixClearsBothBanks) {
  sim::Reset(sim::Machine::kCga);
  sim::PokeByte(0xB8000, 0xFF);
  sim::PokeByte(0xB8000 + 8192 + 7999, 0xFF);
  Int10(0x0006);
  EXPECT_EQ(sim::VideoMode(), 6);
  EXPECT_EQ(sim::PeekByte(0xB8000), 0);
  EXPECT_EQ(sim::PeekByte(0xB8000 + 8192 + 7999), 0);
}

TEST(SimVideoBiosTest, BitSevenKeepsThePlanesOnVga) {
  sim::Reset(sim::Machine::kVga);
  sim::SetPlaneByte(2, 5, 0x81);
  Int10(0x0092);
  EXPECT_EQ(sim::VideoMode(), 0x12);
  EXPECT_EQ(sim::PlaneByte(2, 5), 0x81);
}

TEST(SimVideoBiosTest, ModesTheAdapterLacksAreIgnored) {
  sim::Reset(sim::Machine::kCga);
  Int10(0x0012);
  EXPECT_EQ(sim::VideoMode(), 3);
  sim::Reset(sim::Machine::kEga);
  Int10(0x0012);
  EXPECT_EQ(sim::VideoMode(), 3);
}

// A mono BIOS knows only mode 7: it reports it in Hercules graphics too, and
// any mode set programs the text mode and blanks the page.
TEST(SimVideoBiosTest, MonochromeBiosKnowsOnlyModeSeven) {
  sim::Reset(sim::Machine::kHercules);
  OutByte(0x3BF, 0x03);
  OutWord(0x3B4, 0x2801);
  OutByte(0x3B8, 0x8A);
  sim::PokeWord(0xB0000, 0xFFFF);
  EXPECT_EQ((uint8_t)Int10(0x0F00).ax, 7);
  Int10(0x0003);
  EXPECT_EQ((uint8_t)Int10(0x0F00).ax, 7);
  EXPECT_EQ(sim::HerculesModeControl() & 0x82, 0);
  EXPECT_EQ(sim::CrtcRegister(1), 0x50);
  EXPECT_EQ(sim::PeekWord(0xB0000), 0x0720);
  EXPECT_EQ(sim::PeekWord(0xB0000 + 4094), 0x0720);
}

TEST(SimVideoBiosTest, PaletteRegistersExistOnEgaAndVgaOnly) {
  for (sim::Machine m :
       {sim::Machine::kCga, sim::Machine::kEga, sim::Machine::kVga, sim::Machine::kHercules}) {
    SCOPED_TRACE("machine " + std::to_string((int)m));
    sim::Reset(m);
    bool planes = m == sim::Machine::kEga || m == sim::Machine::kVga;
    Int10(0x1000, 0x3800);  // register 0 := 38h
    Int10(0x1000, 0x010F);  // register 15 := 01h
    EXPECT_EQ(sim::PaletteRegister(0), planes ? 0x38 : 0x00);
    EXPECT_EQ(sim::PaletteRegister(15), planes ? 0x01 : 0x3F);
    ASSERT_EQ(sim::PaletteLog().size(), 2u);
    EXPECT_EQ(sim::PaletteLog()[1].reg, 15);
    EXPECT_EQ(sim::PaletteLog()[1].value, 0x01);
  }
}

// Nobody answers 91h unless a resident extension hooked INT 10h; every call
// is logged with the registers the program passed.
TEST(SimVideoBiosTest, VideoExtensionAnswersOnlyWhenInstalled) {
  sim::Reset(sim::Machine::kVga);
  EXPECT_EQ(Int10(0x9100).ax >> 8, 0x91);
  EXPECT_EQ(Int10(0x8041).ax, 0x8041);

  int notices = 0;
  sim::InstallVideoExtension([&notices](Regs& r) {
    if (r.ax >> 8 == 0x91) {
      r.ax = 0x0000;
      return true;
    }
    if (r.ax != 0x8041) return false;
    ++notices;
    return true;
  });
  EXPECT_EQ(Int10(0x9100).ax >> 8, 0x00);
  Int10(0x8041);
  EXPECT_EQ(notices, 1);
  Int10(0x0012);  // passed on to the BIOS
  EXPECT_EQ(sim::VideoMode(), 0x12);

  const std::vector<sim::Int10Call>& log = sim::Int10Log();
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[0].ax, 0x9100);
  EXPECT_EQ(log[3].ax, 0x8041);
  EXPECT_EQ(log[4].ax, 0x0012);
}

}  // namespace
