// The simulated PC's access checks: what the program may read and write
// while they are on (the ranges a test allows, its own areas, the
// framebuffer of the mode now), the write limit, DOS's transfers, and that
// the test's own Peek and Poke stay unchecked.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace {

class AccessChecksTest : public ::testing::Test {
 protected:
  void SetUp() override { PowerOn(sim::Machine::kVga); }

  void PowerOn(sim::Machine machine) {
    sim::Reset(machine);
    sim::LoadProgram();
    sim::StartAccessChecks();
    sim::SetAccessFaultHandler([this](const sim::AccessFault& f) { faults_.push_back(f); });
    faults_.clear();
  }

  // A BIOS mode, or with -1 the Hercules registers: configuration, then
  // mode control.
  void EnterMode(int bios_mode, uint8_t config, uint8_t mode_control) {
    if (bios_mode >= 0) {
      SetVideoMode((uint8_t)bios_mode);
    } else {
      OutByte(0x3BF, config);
      OutByte(0x3B8, mode_control);
    }
  }

  // True when the access went through without a fault.
  bool Reads(uint32_t linear) {
    size_t before = faults_.size();
    FarPeek(MakeFar((uint16_t)(linear >> 4), (uint16_t)(linear & 15)));
    return faults_.size() == before;
  }
  bool Writes(uint32_t linear) {
    size_t before = faults_.size();
    FarPoke(MakeFar((uint16_t)(linear >> 4), (uint16_t)(linear & 15)), 0x5A);
    return faults_.size() == before;
  }

  std::vector<sim::AccessFault> faults_;
};

uint32_t At(uint16_t seg, uint16_t off = 0) { return ((uint32_t)seg << 4) + off; }

TEST_F(AccessChecksTest, AllowedRangesHoldExactlyTheirBytes) {
  sim::AllowRead(0x20000, 100);
  sim::AllowReadWrite(0x30000, 10);
  EXPECT_TRUE(Reads(0x20000));
  EXPECT_TRUE(Reads(0x20063));
  EXPECT_FALSE(Reads(0x20064));
  EXPECT_FALSE(Reads(0x1FFFF));
  EXPECT_FALSE(Writes(0x20000));  // read only
  EXPECT_TRUE(Writes(0x30009));
  EXPECT_TRUE(Reads(0x30009));
  EXPECT_FALSE(Writes(0x3000A));
  ASSERT_FALSE(faults_.empty());
  EXPECT_TRUE(faults_.back().write);
  EXPECT_EQ(faults_.back().linear, 0x3000Au);

  sim::Disallow(0x30000);  // a released block
  EXPECT_FALSE(Reads(0x30000));
  EXPECT_TRUE(Reads(0x20000));
}

// The BIOS data area, the prefix and the environment are readable; of them
// only the cursor word of page 0 is writable.
TEST_F(AccessChecksTest, TheProgramsOwnAreas) {
  const uint16_t psp = sim::Program().psp_seg;
  const uint16_t env = (uint16_t)(sim::PeekWord(At(psp, 0x2C)));
  EXPECT_TRUE(Reads(0x400));
  EXPECT_TRUE(Reads(0x4FF));
  EXPECT_FALSE(Reads(0x500));
  EXPECT_FALSE(Reads(0x3FF));  // the vectors go through DOS
  EXPECT_TRUE(Writes(0x450));
  EXPECT_TRUE(Writes(0x451));
  EXPECT_FALSE(Writes(0x449));
  EXPECT_TRUE(Reads(At(psp, 0x80)));
  EXPECT_TRUE(Reads(At(psp, 0xFF)));
  EXPECT_FALSE(Reads(At(psp, 0x100)));  // the program's image lies there
  EXPECT_FALSE(Writes(At(psp, 0x80)));
  EXPECT_TRUE(Reads(At(env)));
  EXPECT_FALSE(Reads(At(env) - 1));  // its memory control block
  EXPECT_FALSE(Writes(At(env)));
  EXPECT_TRUE(Reads(At(psp) - 16));  // the program's own memory control block
  EXPECT_TRUE(Reads(At(psp) - 13));
  EXPECT_FALSE(Writes(At(psp) - 13));
}

// The framebuffer of each mode, to its last byte and not one further. A
// BIOS mode of -1: the Hercules registers, configuration then mode control.
TEST_F(AccessChecksTest, FramebufferOfTheModeNow) {
  struct Case {
    const char* name;
    sim::Machine machine;
    int bios_mode;
    uint8_t config, mode_control;
    uint32_t first, end;  // end 0: no framebuffer
    std::vector<uint32_t> outside;
  } cases[] = {
      {"VGA 12h", sim::Machine::kVga, 0x12, 0, 0, 0xA0000, 0xA0000 + 480 * 80, {0xB8000}},
      {"EGA 10h", sim::Machine::kEga, 0x10, 0, 0, 0xA0000, 0xA0000 + 350 * 80, {0xB8000}},
      {"CGA 6", sim::Machine::kCga, 6, 0, 0, 0xB8000, 0xBC000, {0xB0000}},
      {"Hercules page 0", sim::Machine::kHercules, -1, 0x01, 0x0A, 0xB0000, 0xB8000, {0xB8000}},
      {"Hercules page 1", sim::Machine::kHercules, -1, 0x03, 0x8A, 0xB8000, 0xC0000, {0xB0000}},
      {"Hercules text", sim::Machine::kHercules, -1, 0x00, 0x28, 0xB0000, 0xB1000, {0xB8000}},
      {"colour text", sim::Machine::kVga, 3, 0, 0, 0, 0, {0xA0000, 0xB8000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PowerOn(c.machine);
    EnterMode(c.bios_mode, c.config, c.mode_control);
    if (c.end) {
      EXPECT_TRUE(Writes(c.first));
      EXPECT_TRUE(Reads(c.end - 1));
      EXPECT_TRUE(Writes(c.end - 1));
      EXPECT_FALSE(Writes(c.end));
    }
    for (uint32_t a : c.outside) EXPECT_FALSE(Writes(a));
  }
}

TEST_F(AccessChecksTest, NoFramebufferBeforeTheFirstModeSet) {
  EXPECT_FALSE(Writes(0xA0000));
  EXPECT_FALSE(Writes(0xB8000));
}

// Inside the limit only what is allowed anyway; an empty limit allows no
// write into the windows at all; writes elsewhere and reads are not limited.
TEST_F(AccessChecksTest, WriteLimit) {
  SetVideoMode(0x12);
  sim::AllowReadWrite(0x30000, 16);
  sim::LimitWrites({{0xA0000 + 80, 80}, {0x2F000, 16}});
  EXPECT_TRUE(Writes(0xA0000 + 80));
  EXPECT_TRUE(Writes(0xA0000 + 159));
  EXPECT_FALSE(Writes(0xA0000 + 160));
  EXPECT_FALSE(Writes(0xA0000 + 79));
  EXPECT_TRUE(Writes(0x30000));   // outside the windows
  EXPECT_FALSE(Writes(0x2F000));  // inside the limit, but never allowed
  EXPECT_TRUE(Reads(0x30000));
  sim::LimitWrites({});
  EXPECT_FALSE(Writes(0xA0000 + 80));
  sim::ClearWriteLimit();
  EXPECT_TRUE(Writes(0xA0000));
  EXPECT_TRUE(Writes(0x30000));
}

// The cell limit follows each mode's layout: a byte past column 79 of a row
// is column 0 of the next one, outside a limit that starts at column 1.
TEST_F(AccessChecksTest, CellLimit) {
  struct Case {
    const char* name;
    sim::Machine machine;
    int bios_mode;  // -1: Hercules graphics on page 1
    uint32_t window;
    int banks;
  } cases[] = {
      {"VGA 12h", sim::Machine::kVga, 0x12, 0xA0000, 1},
      {"CGA 6", sim::Machine::kCga, 6, 0xB8000, 2},
      {"Hercules", sim::Machine::kHercules, -1, 0xB8000, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PowerOn(c.machine);
    EnterMode(c.bios_mode, 3, 0x8A);
    auto at = [&](int row, int column) {
      return c.window + (uint32_t)(row / c.banks * 80 + (row % c.banks) * 8192 + column);
    };
    sim::LimitWritesToCells({1, 80, 15, 30});
    EXPECT_TRUE(Writes(at(15, 1)));
    EXPECT_TRUE(Writes(at(29, 79)));
    EXPECT_FALSE(Writes(at(15, 0)));
    EXPECT_FALSE(Writes(at(29, 79) + 1));
    EXPECT_FALSE(Writes(at(14, 40)));
    EXPECT_FALSE(Writes(at(30, 40)));
    EXPECT_TRUE(Reads(at(0, 0)));
    sim::LimitWritesToCells({0, 0, 0, 0});
    EXPECT_FALSE(Writes(at(15, 1)));
    sim::ClearWriteLimit();
    EXPECT_TRUE(Writes(at(0, 0)));
  }
}

// DOS's transfers into and out of the program's buffers count as the
// program's accesses; the test's Peek and Poke do not.
TEST_F(AccessChecksTest, DosTransfersAreCheckedAndPeeksAreNot) {
  char folder[] = "/tmp/simchecks-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string file = std::string(folder) + "/DATA.BIN";
  FILE* f = fopen(file.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite("0123456789", 1, 10, f);
  fclose(f);
  sim::MountDriveC(folder);
  sim::AllowReadWrite(0x30000, 8);
  uint16_t handle = 0, got = 0, put = 0;
  ASSERT_EQ(DosOpen("C:\\DATA.BIN", 2, &handle), 0);
  EXPECT_EQ(DosRead(handle, MakeFar(0x3000, 0), 8, &got), 0);
  EXPECT_TRUE(faults_.empty());
  EXPECT_EQ(DosRead(handle, MakeFar(0x3000, 6), 2, &got), 0);  // bytes 6, 7: fine
  EXPECT_TRUE(faults_.empty());
  uint32_t pos = 0;
  DosSeek(handle, 0, 0, &pos);
  EXPECT_EQ(DosRead(handle, MakeFar(0x3000, 4), 6, &got), 0);  // two bytes past the block
  ASSERT_EQ(faults_.size(), 2u);
  EXPECT_TRUE(faults_[0].write);
  EXPECT_EQ(faults_[0].linear, 0x30008u);
  faults_.clear();
  EXPECT_EQ(DosWrite(handle, MakeFar(0x2F00, 0), 1, &put), 0);
  ASSERT_EQ(faults_.size(), 1u);
  EXPECT_FALSE(faults_[0].write);
  DosClose(handle);
  faults_.clear();
  sim::PokeByte(0x50000, 1);
  EXPECT_EQ(sim::PeekByte(0x50000), 1);
  EXPECT_TRUE(faults_.empty());
  std::filesystem::remove_all(folder);
}

TEST_F(AccessChecksTest, ResetEndsTheChecks) {
  sim::Reset(sim::Machine::kVga);
  EXPECT_FALSE(sim::AccessChecksOn());
  EXPECT_TRUE(Writes(0x50000));
}

}  // namespace
