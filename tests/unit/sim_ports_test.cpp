// The simulated PC's ports: the trace of OUTs, the Hercules 6845, mode
// control, status and configuration ports, and the empty bus of cards a
// machine does not have.
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace {

TEST(SimPortsTest, TraceKeepsEveryOutWithItsWidth) {
  sim::Reset(sim::Machine::kHercules);
  OutByte(0x3BF, 0x03);
  OutWord(0x3B4, 0x2B02);
  OutByte(0x3B8, 0x8A);
  OutByte(0x0080, 0x00);  // nothing there: still traced
  const std::vector<sim::PortWrite> expected = {
      {0x3BF, 0x03, false}, {0x3B4, 0x2B02, true}, {0x3B8, 0x8A, false}, {0x0080, 0x00, false}};
  EXPECT_EQ(sim::PortTrace(), expected);
  sim::ClearPortTrace();
  EXPECT_TRUE(sim::PortTrace().empty());
}

TEST(SimPortsTest, CrtcRegistersLoadByWordOrByIndexAndData) {
  sim::Reset(sim::Machine::kHercules);
  const uint16_t graphics[12] = {0x3400, 0x2801, 0x2B02, 0x0703, 0x6904, 0x0005,
                                 0x6606, 0x6607, 0x0208, 0x0309, 0x0C0A, 0x0D0B};
  for (uint16_t pair : graphics) OutWord(0x3B4, pair);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(sim::CrtcRegister(i), graphics[i] >> 8) << "register " << i;
  OutByte(0x3B4, 0x02);
  OutByte(0x3B5, 0x2C);
  EXPECT_EQ(sim::CrtcRegister(2), 0x2C);
  OutWord(0x3B4, 0x7712);  // register 18 does not exist
  for (int i = 0; i < 18; ++i) EXPECT_NE(sim::CrtcRegister(i), 0x77);
}

TEST(SimPortsTest, HerculesModeControlReadsBackWhatWasWritten) {
  sim::Reset(sim::Machine::kHercules);
  EXPECT_EQ(InByte(0x3B8), 0x28);
  OutByte(0x3B8, 0x0A);
  EXPECT_EQ(InByte(0x3B8), 0x0A);
  EXPECT_EQ(sim::HerculesModeControl(), 0x0A);
  OutByte(0x3BF, 0x03);
  EXPECT_EQ(sim::HerculesConfig(), 0x03);
  sim::Reset(sim::Machine::kMda);  // write-only there
  OutByte(0x3B8, 0x29);
  EXPECT_EQ(InByte(0x3B8), 0xFF);
}

// The retrace probe relies on bit 7: mostly set on a Hercules card, dropping
// for a few reads per period, never set on an MDA.
TEST(SimPortsTest, StatusBitSevenTellsHerculesFromMda) {
  sim::Reset(sim::Machine::kHercules);
  int high = 0;
  for (uint32_t i = 0; i < 3 * sim::kRetracePeriodReads; ++i) high += InByte(0x3BA) >> 7;
  EXPECT_EQ(high, (int)(3 * (sim::kRetracePeriodReads - sim::kRetraceReads)));
  EXPECT_EQ(sim::PortReads(0x3BA), 3 * sim::kRetracePeriodReads);

  sim::SetStatusReadCount(sim::kRetracePeriodReads - sim::kRetraceReads);
  for (uint32_t i = 0; i < sim::kRetraceReads; ++i) EXPECT_EQ(InByte(0x3BA) & 0x80, 0) << i;
  EXPECT_EQ(InByte(0x3BA) & 0x80, 0x80);

  sim::Reset(sim::Machine::kMda);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(InByte(0x3BA) & 0x80, 0) << i;
}

// Cards the machine lacks: their ports read FFh and writes change nothing.
TEST(SimPortsTest, AbsentCardsLeaveAnEmptyBus) {
  sim::Reset(sim::Machine::kVga);
  uint8_t reg2 = sim::CrtcRegister(2);
  OutWord(0x3B4, 0x2B02);
  OutByte(0x3B8, 0x8A);
  OutByte(0x3BF, 0x03);
  EXPECT_EQ(sim::CrtcRegister(2), reg2);
  EXPECT_EQ(InByte(0x3BA), 0xFF);
  EXPECT_EQ(InByte(0x3B8), 0xFF);

  sim::Reset(sim::Machine::kCga);
  OutWord(0x3C4, 0x0102);
  EXPECT_EQ(sim::MapMask(), 0x0F);
  EXPECT_EQ(InByte(0x3C5), 0xFF);

  sim::Reset(sim::Machine::kMda);
  OutByte(0x3BF, 0x03);
  EXPECT_EQ(sim::HerculesConfig(), 0x00);
}

}  // namespace
