// The simulated keyboard and clock: the key queue behind INT 16h, the idle
// hook and the stop of a run that waits for a key nobody types, Ctrl-Break,
// and a tick count that moves only as the program reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace {

Regs Int16(uint16_t ax) {
  Regs r{};
  r.ax = ax;
  CallInterrupt(0x16, r);
  return r;
}

uint32_t ReadTicks() {
  Regs r{};
  CallInterrupt(0x1A, r);
  return (uint32_t)r.cx << 16 | r.dx;
}

class SimKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(sim::Machine::kVga); }
};

TEST_F(SimKeyboardTest, KeysComeInOrderAndPollingLeavesThemQueued) {
  sim::PushKeys({0x4800, 0x011B});
  std::vector<uint16_t> seen;
  sim::Outcome out = sim::Run([&seen] {
    Regs poll = Int16(0x0100);
    EXPECT_FALSE(poll.zero);
    seen.push_back(poll.ax);
    seen.push_back(Int16(0x0000).ax);
    seen.push_back(Int16(0x0000).ax);
    EXPECT_TRUE(Int16(0x0100).zero);
    DosExit(0);
  });
  EXPECT_EQ(out.ending, sim::Ending::kExited);
  EXPECT_EQ(seen, (std::vector<uint16_t>{0x4800, 0x4800, 0x011B}));
  EXPECT_EQ(sim::KeysWaiting(), 0u);
}

TEST_F(SimKeyboardTest, WaitingForAKeyNobodyTypesEndsTheRun) {
  bool went_on = false;
  sim::Outcome out = sim::Run([&went_on] {
    Int16(0x0000);
    went_on = true;
  });
  EXPECT_EQ(out.ending, sim::Ending::kWaitingForKey);
  EXPECT_FALSE(went_on);
}

// The idle hook sees the program waiting and may type on; the run ends when
// it types nothing more.
TEST_F(SimKeyboardTest, IdleHookTypesTheNextKeys) {
  std::vector<uint16_t> script = {0x5000, 0x4900, 0x011B};
  size_t next = 0;
  sim::SetIdleHook([&] {
    if (next < script.size()) sim::PushKey(script[next++]);
  });
  std::vector<uint16_t> seen;
  sim::Outcome out = sim::Run([&seen] {
    for (;;) seen.push_back(Int16(0x0000).ax);
  });
  EXPECT_EQ(out.ending, sim::Ending::kWaitingForKey);
  EXPECT_EQ(seen, script);
  EXPECT_EQ(sim::IdleCalls(), 4u);
}

// A program that polls without pause is idle once it found the queue empty
// the limit number of times in a row; the key the hook types then answers
// that very poll.
TEST_F(SimKeyboardTest, PollingAnEmptyQueueIsIdleAtTheLimit) {
  for (int limit : {1, 3, 5}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    sim::Reset(sim::Machine::kVga);
    sim::SetIdlePollLimit(limit);
    sim::SetIdleHook([] {
      if (sim::IdleCalls() == 1) sim::PushKey(0x011B);
    });
    int empty = 0;
    sim::Outcome out = sim::Run([&empty] {
      while (Int16(0x0100).zero) ++empty;
      EXPECT_EQ(Int16(0x0000).ax, 0x011B);
      for (;;) Int16(0x0100);  // nothing more comes
    });
    EXPECT_EQ(out.ending, sim::Ending::kWaitingForKey);
    EXPECT_EQ(empty, limit - 1);
    EXPECT_EQ(sim::IdleCalls(), 2u);
  }
}

// Ctrl-Break reaches DOS only while INT 1Bh holds its BIOS value, and then
// ends the program only while INT 23h holds DOS's own handler.
TEST_F(SimKeyboardTest, CtrlBreakEndsOnlyAProgramThatTookNoVector) {
  struct Case {
    const char* name;
    bool hook_1b, hook_23h;
    sim::Ending ending;
    int taken_at_1b, taken_at_23h;
  } cases[] = {
      {"no handler", false, false, sim::Ending::kCtrlBreak, 0, 0},
      {"own INT 23h", false, true, sim::Ending::kExited, 0, 1},
      {"own INT 1Bh", true, false, sim::Ending::kExited, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Reset(sim::Machine::kVga);
    sim::SetIdleHook([] {
      sim::PressCtrlBreak();
      sim::PushKey(0x011B);
    });
    sim::Outcome out = sim::Run([&c] {
      if (c.hook_1b) DosSetVector(0x1B, BreakIgnoreHandler());
      if (c.hook_23h) DosSetVector(0x23, BreakIgnoreHandler());
      Int16(0x0000);
      DosExit(0);
    });
    EXPECT_EQ(out.ending, c.ending);
    EXPECT_EQ(sim::CtrlBreakCounts().taken_at_1b, c.taken_at_1b);
    EXPECT_EQ(sim::CtrlBreakCounts().taken_at_23h, c.taken_at_23h);
  }
}

TEST(SimClockTest, TickAdvancesEveryFewReadsAndShowsInTheBiosData) {
  sim::Reset(sim::Machine::kHercules);
  sim::SetTickCount(0x0001FFFF);
  sim::SetReadsPerTick(4);
  std::vector<uint32_t> seen;
  for (int i = 0; i < 9; ++i) seen.push_back(ReadTicks());
  EXPECT_EQ(seen, (std::vector<uint32_t>{0x1FFFF, 0x1FFFF, 0x1FFFF, 0x1FFFF, 0x20000, 0x20000,
                                         0x20000, 0x20000, 0x20001}));
  EXPECT_EQ(sim::TickCount(), 0x20001u);
  EXPECT_EQ(sim::PeekWord(0x46C), 0x0001);
  EXPECT_EQ(sim::PeekWord(0x46E), 0x0002);
}

// The probe's loop: wait for the tick to change, watching the status port.
TEST(SimClockTest, WaitForTheNextTickEnds) {
  sim::Reset(sim::Machine::kMda);
  int reads = 0;
  sim::Outcome out = sim::Run([&reads] {
    uint32_t first = ReadTicks();
    do {
      InByte(0x3BA);
      ++reads;
    } while (ReadTicks() == first);
  });
  EXPECT_EQ(out.ending, sim::Ending::kReturned);
  EXPECT_EQ(reads, 8);  // the default: one tick every 8 reads
}

}  // namespace
