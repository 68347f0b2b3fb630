// The simulated PC's memory: the EGA/VGA planes behind A000h and the map
// mask, the adapter windows each machine decodes, and the far accessors the
// core draws with.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace {

class SimPlanesTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(sim::Machine::kEga); }
};

// Both ways the stubs load the map mask: two byte OUTs (1.10) and one word (1.30).
void LoadMapMask(uint8_t mask, bool word) {
  if (word) {
    OutWord(0x3C4, (uint16_t)(mask << 8 | 0x02));
  } else {
    OutByte(0x3C4, 0x02);
    OutByte(0x3C5, mask);
  }
}

TEST_F(SimPlanesTest, WriteReachesExactlyThePlanesOfTheMapMask) {
  for (int mask = 0; mask < 16; ++mask) {
    for (bool word : {false, true}) {
      SCOPED_TRACE("mask " + std::to_string(mask) + (word ? " by word" : " by bytes"));
      for (int p = 0; p < 4; ++p) sim::SetPlaneByte(p, 100, 0x11);
      LoadMapMask((uint8_t)mask, word);
      FarPoke(MakeFar(0xA000, 100), 0xC3);
      EXPECT_EQ(sim::MapMask(), mask);
      for (int p = 0; p < 4; ++p) EXPECT_EQ(sim::PlaneByte(p, 100), (mask >> p & 1) ? 0xC3 : 0x11);
    }
  }
}

TEST_F(SimPlanesTest, ReadsReturnPlaneZero) {
  for (int p = 0; p < 4; ++p) sim::SetPlaneByte(p, 7, (uint8_t)(0x10 + p));
  LoadMapMask(0x04, true);
  EXPECT_EQ(FarPeek(MakeFar(0xA000, 7)), 0x10);
}

TEST_F(SimPlanesTest, OnlySequencerIndexTwoIsTheMapMask) {
  LoadMapMask(0x0F, true);
  OutWord(0x3C4, 0x0604);  // memory mode
  OutWord(0x3C4, 0x0101);  // clocking mode
  EXPECT_EQ(sim::MapMask(), 0x0F);
  LoadMapMask(0xF5, true);  // the register holds four bits
  EXPECT_EQ(sim::MapMask(), 0x05);
}

// The 1.10 scroll moves text through the CPU window: plane 0 is read and,
// with the mask at 15, written to every plane.
TEST_F(SimPlanesTest, MoveThroughTheWindowSpreadsPlaneZero) {
  for (int i = 0; i < 4; ++i) {
    sim::SetPlaneByte(0, (uint16_t)i, (uint8_t)(i + 1));
    sim::SetPlaneByte(1, (uint16_t)i, 0xEE);
  }
  LoadMapMask(0x0F, false);
  FarMove(MakeFar(0xA000, 80), MakeFar(0xA000, 0), 4);
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sim::PlaneByte(p, (uint16_t)(80 + i)), i + 1);
}

// What each machine decodes between A0000h and BFFFFh; a write nowhere is lost
// and counted, a read there gives FFh.
TEST(SimWindowsTest, EachMachineDecodesItsOwnWindows) {
  struct Case {
    sim::Machine machine;
    uint32_t linear;
    bool backed;
  } cases[] = {
      {sim::Machine::kCga, 0xA0000, false},      {sim::Machine::kCga, 0xB0000, false},
      {sim::Machine::kCga, 0xB8000, true},       {sim::Machine::kEga, 0xAFFFF, true},
      {sim::Machine::kEga, 0xB0000, false},      {sim::Machine::kEga, 0xBFFFF, true},
      {sim::Machine::kVga, 0xA0000, true},       {sim::Machine::kVga, 0xB7FFF, false},
      {sim::Machine::kHercules, 0xA0000, false}, {sim::Machine::kHercules, 0xB7FFF, true},
      {sim::Machine::kHercules, 0xB8000, false}, {sim::Machine::kMda, 0xB0000, true},
      {sim::Machine::kMda, 0xB8000, false},      {sim::Machine::kMda, 0xAFFFF, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("machine " + std::to_string((int)c.machine) + " at " + std::to_string(c.linear));
    sim::Reset(c.machine);
    sim::PokeByte(c.linear, 0x5C);
    EXPECT_EQ(sim::PeekByte(c.linear), c.backed ? 0x5C : 0xFF);
    EXPECT_EQ(sim::UnbackedWrites(), c.backed ? 0u : 1u);
  }
}

// Hercules page 1 exists once the configuration switch enables it (bit 1).
TEST(SimWindowsTest, HerculesPageOneNeedsTheConfigurationSwitch) {
  for (uint8_t config : {0, 1, 2, 3}) {
    SCOPED_TRACE("config " + std::to_string(config));
    sim::Reset(sim::Machine::kHercules);
    OutByte(0x3BF, config);
    FarPoke(MakeFar(0xB800, 0x7FFF), 0x42);
    EXPECT_EQ(FarPeek(MakeFar(0xB800, 0x7FFF)), (config & 2) ? 0x42 : 0xFF);
  }
}

class SimFarTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(sim::Machine::kVga); }
};

TEST_F(SimFarTest, OffsetsWrapWithinTheirSegment) {
  SetFs(0x3000);
  WriteFs16(0xFFFF, 0xBBAA);
  EXPECT_EQ(sim::PeekByte(0x3FFFF), 0xAA);
  EXPECT_EQ(sim::PeekByte(0x30000), 0xBB);
  EXPECT_EQ(sim::PeekByte(0x40000), 0x00);
  FarFill(MakeFar(0x5000, 0xFFFE), 0x77, 4);
  EXPECT_EQ(sim::PeekWord(0x5FFFE), 0x7777);
  EXPECT_EQ(sim::PeekWord(0x50000), 0x7777);
  EXPECT_EQ(sim::PeekByte(0x60000), 0x00);
}

// FFFF:0010 and above reach the 64 KiB past 1 MiB, not address 0.
TEST_F(SimFarTest, SegmentFfffReachesPastOneMegabyte) {
  uint8_t first = sim::PeekByte(0);
  FarPoke(MakeFar(0xFFFF, 0x0010), 0x99);
  FarPoke(MakeFar(0xFFFF, 0xFFFF), 0x98);
  EXPECT_EQ(sim::PeekByte(0x100000), 0x99);
  EXPECT_EQ(sim::PeekByte(0x10FFEF), 0x98);
  EXPECT_EQ(sim::PeekByte(0), first);
}

// An overlapping move upwards repeats its first bytes, as `rep movsb` does.
TEST_F(SimFarTest, MovesAscendByteByByte) {
  const uint8_t text[] = {1, 2, 3, 4, 5, 6};
  NearToFar(MakeFar(0x2000, 0), text, sizeof text);
  FarMove(MakeFar(0x2000, 2), MakeFar(0x2000, 0), 4);
  uint8_t back[6];
  FarToNear(back, MakeFar(0x2000, 0), sizeof back);
  const uint8_t expected[] = {1, 2, 1, 2, 1, 2};
  EXPECT_EQ(0, memcmp(back, expected, sizeof back));
}

// FS and GS are separate windows: writing through one leaves the other.
TEST_F(SimFarTest, DestinationAndSourceWindowsAreSeparate) {
  sim::PokeByte(0x23452, 0x55);
  SetFs(0x1234);
  SetGs(0x2345);
  WriteFs8(1, 0x44);
  EXPECT_EQ(ReadGs8(2), 0x55);
  EXPECT_EQ(sim::PeekByte(0x12341), 0x44);
  EXPECT_EQ(ReadFs8(1), 0x44);
}

}  // namespace
