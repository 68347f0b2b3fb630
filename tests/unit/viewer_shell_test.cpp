// The command shell escape of F2 on the simulated PC: the memory the
// interpreter gets and the viewer gets back, the page, status line and
// colours after EXIT, the message box when EXEC fails, and the end when the
// block cannot be grown back.
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace {

using viewtest::ViewerTest;

constexpr char kAnnouncement[] = "Type EXIT to return to C:\\DOC.EXE\r\n";
constexpr uint16_t kMargin = kVersion == 110 ? 15 : 5;

// The 1.10 page buffer of 4 + (B - 15) x 80 bytes, in paragraphs.
uint16_t SavedAreaParas() {
  return kVersion == 110 ? (uint16_t)((4 + (viewtest::Bottom() - 15) * 80 + 15) / 16) : 0;
}

// What the screen shows above the status line, and the status band.
struct Screenful {
  std::vector<uint8_t> page, status;
  bool operator==(const Screenful& o) const { return page == o.page && status == o.status; }
};
Screenful Capture() {
  int b = viewtest::Bottom();
  return {viewtest::Snapshot(0, b - 17), viewtest::Snapshot(b - 16, b - 1)};
}

class ShellTest : public ViewerTest, public ::testing::WithParamInterface<sim::Machine> {};

// The interpreter runs with the vectors of before the start and a block of
// S - F + K paragraphs (the 1.10 page buffer is taken first, so it lies in
// what the viewer keeps); it uses every byte above. After EXIT the block is
// S again, and page, status line, colours and heap are as before.
TEST_P(ShellTest, ExitReturnsToTheSamePage) {
  UseMachine(GetParam());
  WriteNumbered(70);
  Screenful before;
  uint16_t block = 0;
  uint32_t free_heap = 0;
  sim::ExecPlan plan;
  plan.as_child = [] {
    EXPECT_EQ(sim::ConsoleText(), kAnnouncement);
    EXPECT_TRUE(viewtest::SameVector(sim::VectorAt(0x1B), sim::InitialVector(0x1B)));
    EXPECT_TRUE(viewtest::SameVector(sim::VectorAt(0x23), sim::InitialVector(0x23)));
    if (kVersion == 130 && sim::CurrentMachine() == sim::Machine::kHercules) {
      EXPECT_EQ(sim::HerculesModeControl(), 0x28);
    } else {  // 1.10 asks for mode 3 on every adapter, Hercules included
      uint16_t last_mode_set = 0xFFFF;
      for (const sim::Int10Call& call : sim::Int10Log())
        if (call.ax >> 8 == 0) last_mode_set = call.ax;
      EXPECT_EQ(last_mode_set, 0x0003);
    }
  };
  sim::PlanExec(plan);
  Then([] { sim::PushKeys({kKeyDown, kKeyF7, kKeyF8}); });
  Then([&] {
    before = Capture();
    block = sim::ProgramBlockParas();
    free_heap = FreeHeapBytes();
    sim::PushKey(kKeyF2);
  });
  Then([&] {
    ASSERT_EQ(sim::ExecLog().size(), 1u);
    const sim::ExecCall& call = sim::ExecLog()[0];
    EXPECT_EQ(call.path, "Z:\\COMMAND.COM");
    EXPECT_EQ(call.tail, std::string("\0\r", 2));
    EXPECT_EQ(call.error, 0);
    EXPECT_EQ(call.block_paras, block - free_heap / 16 + SavedAreaParas() + kMargin);
    EXPECT_EQ(sim::ProgramBlockParas(), block);
    EXPECT_EQ(FreeHeapBytes(), free_heap);
    EXPECT_TRUE(Capture() == before);
    EXPECT_EQ(PageEnd, viewtest::Rows() + 2);
    if (viewtest::Planar()) {
      EXPECT_EQ(sim::PaletteRegister(0), 0x01);
      EXPECT_EQ(sim::PaletteRegister(15), 0x00);
    }
    const std::vector<sim::PaletteCall>& log = sim::PaletteLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].reg, 0);
    EXPECT_EQ(log[log.size() - 2].value, 0x01);
    EXPECT_EQ(log.back().reg, 15);
    EXPECT_EQ(log.back().value, 0x00);
    if constexpr (kVersion == 130)
      EXPECT_TRUE(viewtest::SameVector(sim::VectorAt(0x1B), BreakIgnoreHandler()));
    sim::PushKey(kKeyEsc);
  });
  sim::Outcome out = RunViewer();
  ASSERT_EQ(out.ending, sim::Ending::kExited);
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.stdout_text, kAnnouncement);
}

// When EXEC fails the box is drawn on the fresh screen, still in the
// mode's default palette; any key, Esc too, closes it and brings the page,
// the status line and the user's colours back. The document is shorter
// than the box's top row, so the box's rows are blank on the page.
TEST_P(ShellTest, FailedExecShowsTheMessage) {
  struct Case {
    const char* name;
    uint16_t error;
    std::vector<std::string> environment;
  } cases[] = {
      {"not enough memory", 8, {"COMSPEC=Z:\\COMMAND.COM"}},
      {"COMSPEC unset", 0, {"PATH=Z:\\"}},
      {"no such file", 0, {"COMSPEC=C:\\NOPE.COM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseMachine(GetParam());
    WriteNumbered(4);
    sim::Program().environment = c.environment;
    sim::ExecPlan plan;
    plan.error = c.error;
    sim::PlanExec(plan);
    Screenful before;
    const int y1 = ((viewtest::Rows() - 2) / 2) * 15;
    Then([] { sim::PushKey(kKeyF7); });
    Then([&] {
      before = Capture();
      sim::PushKey(kKeyF2);
    });
    Then([&] {
      ASSERT_EQ(sim::ExecLog().size(), 1u);
      EXPECT_NE(sim::ExecLog()[0].error, 0);
      if constexpr (kVersion == 110) {
        EXPECT_EQ(viewtest::CellsAt(y1, 24, 31), " Could not execute COMMAND.COM ");
        EXPECT_EQ(viewtest::CellsAt(y1 + 15, 24, 31), "        Press any key  ...     ");
      } else {
        EXPECT_EQ(viewtest::CellsAt(y1, 25, 25), "Can't execute COMMAND.COM");
        EXPECT_EQ(viewtest::CellsAt(y1 + 15, 32, 17), "Press any key ...");
      }
      EXPECT_EQ(viewtest::CellsAt(0), "");
      if (viewtest::Planar()) EXPECT_EQ(sim::PaletteRegister(15), 0x3F);
      sim::PushKey(kKeyEsc);
    });
    Then([&] {
      EXPECT_TRUE(Capture() == before);
      if (viewtest::Planar()) EXPECT_EQ(sim::PaletteRegister(15), 0x00);
      sim::PushKey(kKeyEsc);
    });
    sim::Outcome out = RunViewer();
    ASSERT_EQ(out.ending, sim::Ending::kExited);
    EXPECT_EQ(out.stdout_text, kAnnouncement);
  }
}

// The interpreter left a resident program right above the viewer's cut
// block: the block cannot grow back, so the viewer ends in text mode with a
// message and touches nothing above its block.
TEST_P(ShellTest, BlockThatCannotGrowBackEndsTheViewer) {
  UseMachine(GetParam());
  WriteNumbered(70);
  std::vector<uint8_t> above;
  uint32_t from = 0, to = (uint32_t)sim::Program().memory_top_seg << 4;
  size_t mode_sets = 0;
  sim::ExecPlan plan;
  plan.as_child = [&] {
    uint16_t end = (uint16_t)(sim::Program().psp_seg + sim::ProgramBlockParas());
    sim::SetResidentAbove(end);
    from = ((uint32_t)end << 4) + 16;
    for (uint32_t a = from; a < to; ++a) above.push_back(sim::PeekByte(a));
    mode_sets = sim::Int10Log().size();
  };
  sim::PlanExec(plan);
  Then([] { sim::PushKey(kKeyF2); });
  sim::Outcome out = RunViewer();
  ASSERT_EQ(out.ending, sim::Ending::kExited);
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(out.stdout_text,
            std::string(kAnnouncement) + "Not enough memory to return to C:\\DOC.EXE\r\n");
  for (size_t i = mode_sets; i < sim::Int10Log().size(); ++i)
    EXPECT_NE(sim::Int10Log()[i].ax >> 8, 0) << "a mode set after the child";
  std::vector<uint8_t> now;
  for (uint32_t a = from; a < to; ++a) now.push_back(sim::PeekByte(a));
  EXPECT_TRUE(now == above);
  EXPECT_EQ(sim::RenderScreen().kind, sim::ScreenKind::kText);
}

INSTANTIATE_TEST_SUITE_P(Adapters, ShellTest,
                         ::testing::Values(sim::Machine::kCga, sim::Machine::kEga,
                                           sim::Machine::kVga, sim::Machine::kHercules));

}  // namespace
