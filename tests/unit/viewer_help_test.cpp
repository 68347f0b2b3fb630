// The help overlay of F1 on the simulated PC: the key summary where and in
// the colours it belongs, and the page, the status line and the heap as they
// were once any key has closed it.
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace {

using viewtest::ViewerTest;

struct HelpLine {
  int y, colour;
  std::string text;
};

const std::vector<HelpLine>& ExpectedHelp() {
  static const std::vector<HelpLine> v110 = {
      {15, 15, " Folvane  Ver 1.10 1992 Chinese text viewer "},
      {30, 15, " This is a PD Program. Welcome to use it !! "},
      {60, 15, " Main KEY ==> "},
      {75, 14, " F1    : Help           F2    : OS Shell "},
      {90, 13, " Home  : Top of File    End   : End of File "},
      {105, 12, " PgUp  : Last Page      PgDn  : Next Page "},
      {120, 11, " \x18     : Last Line      \x19     : Next Line "},
      {135, 10, " F7,F8 : Adjust Background/Text Color "},
      {150, 9, " Esc   : Quit "},
  };
  static const std::vector<HelpLine> v130 = {
      {15, 15, "Folvane  Ver 1.30 1993 Chinese text viewer"},
      {30, 15, "This is a PD Program. Welcome to use it !!"},
      {60, 15, "Main KEY ==>"},
      {75, 14, "F1    : Help           F2    : OS Shell"},
      {90, 13, "Home  : Top of File    End   : End of File"},
      {105, 12, "PgUp  : Last Page      PgDn  : Next Page"},
      {120, 11, "\x18     : Last Line      \x19     : Next Line"},
      {135, 10, "F5,F6,F9 : Adjust Screen (for Hercules)"},
      {150, 10, "F7,F8,F9 : Adjust Text/Background Color , Save Color"},
      {165, 9, "Esc   : Quit"},
  };
  return kVersion == 110 ? v110 : v130;
}

constexpr int kHelpColumn = kVersion == 110 ? 0 : 8;
const int kLastOverlayRowBelowBottom = kVersion == 110 ? 18 : 17;  // B - 18 or B - 17

// Each line in the planes of its colour and in no other, and nothing else
// in the overlay's rows.
void ExpectHelpShown() {
  int next_free = 0;
  for (const HelpLine& line : ExpectedHelp()) {
    SCOPED_TRACE(line.text);
    for (int plane = 0; plane < 4; ++plane) {
      bool lit = (line.colour >> plane) & 1;
      EXPECT_EQ(viewtest::CellsAt(line.y, 0, 80, plane),
                lit ? std::string(kHelpColumn, '\0') + line.text : "");
    }
    EXPECT_TRUE(viewtest::AllZero(viewtest::Snapshot(next_free, line.y - 1)));
    next_free = line.y + 15;
  }
  EXPECT_TRUE(viewtest::AllZero(
      viewtest::Snapshot(next_free, viewtest::Bottom() - kLastOverlayRowBelowBottom)));
}

TEST_F(ViewerTest, HelpShowsTheKeySummary) {
  WriteNumbered(60);
  Then([] { sim::PushKey(kKeyF1); });
  Then([] {
    ExpectHelpShown();
    sim::PushKey(kKeyEsc);
  });
  Then([] { sim::PushKey(kKeyEsc); });
  sim::Outcome out = RunViewer();
  ASSERT_EQ(out.ending, sim::Ending::kExited);
  EXPECT_EQ(out.exit_code, 0);
}

class HelpRestoreTest : public ViewerTest, public ::testing::WithParamInterface<sim::Machine> {};

// A document shorter than the overlay: the help lines lie where the page has
// blank rows. 1.10 puts the saved area back, the same in every plane; 1.30
// redraws the page, and the rows below its last line are blank again. The
// status line and the heap are as before; Esc only closes the overlay.
TEST_P(HelpRestoreTest, PageAndStatusLineComeBack) {
  UseMachine(GetParam());
  WriteNumbered(4);
  const int bottom = viewtest::Bottom();
  std::vector<uint8_t> area, status;
  uint32_t free_heap = 0;
  Then([&] {
    area = viewtest::Snapshot(0, bottom - kLastOverlayRowBelowBottom);
    status = viewtest::Snapshot(bottom - 16, bottom - 1);
    free_heap = FreeHeapBytes();
    sim::PushKeys({kKeyF1, kKeyEsc});
  });
  Then([&] {
    EXPECT_EQ(viewtest::Snapshot(0, bottom - kLastOverlayRowBelowBottom), area);
    EXPECT_TRUE(viewtest::AllZero(viewtest::Snapshot(4 * 15, bottom - kLastOverlayRowBelowBottom)));
    EXPECT_EQ(viewtest::ShownPage(), viewtest::PageFor(5, 4));
    EXPECT_EQ(viewtest::Snapshot(bottom - 16, bottom - 1), status);
    EXPECT_EQ(FreeHeapBytes(), free_heap);
    EXPECT_EQ(PageEnd, 5);
    sim::PushKey(kKeyEsc);
  });
  sim::Outcome out = RunViewer();
  ASSERT_EQ(out.ending, sim::Ending::kExited);
  EXPECT_EQ(sim::IdleCalls(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Adapters, HelpRestoreTest,
                         ::testing::Values(sim::Machine::kCga, sim::Machine::kEga,
                                           sim::Machine::kVga, sim::Machine::kHercules));

// Whatever key closes the overlay is used up by it.
TEST_F(ViewerTest, KeyThatClosesHelpIsNotActedOn) {
  WriteNumbered(100);
  const int rows = viewtest::Rows();
  sim::PushKeys({kKeyDown, kKeyF1, kKeyF1, kKeyF1, kKeyDown, kKeyF1, kKeyF2, kKeyF1, kKeyF7});
  Then([rows] {
    EXPECT_EQ(PageEnd, rows + 2);
    EXPECT_EQ(viewtest::ShownPage(), viewtest::PageFor(rows + 2, 100));
    EXPECT_TRUE(sim::ExecLog().empty());
    EXPECT_EQ(viewtest::PaletteValues(15).size(), kVersion == 110 ? 0u : 1u);
    sim::PushKey(kKeyEsc);
  });
  EXPECT_EQ(RunViewer().ending, sim::Ending::kExited);
}

#if VIEWER_VERSION == 110
// 1.10 with too little memory left for the SavedArea of F1 or F2: run-time
// error 203 as before, but on the text screen, so that the report and the
// prompt after it can be read.
TEST_F(ViewerTest, LowMemoryEndsOnTheTextScreen) {
  struct Case {
    sim::Machine machine;
    uint16_t key;
  } cases[] = {
      {sim::Machine::kVga, kKeyF1},
      {sim::Machine::kVga, kKeyF2},
      {sim::Machine::kHercules, kKeyF1},
      {sim::Machine::kCga, kKeyF2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string((int)c.machine) + " " + std::to_string(c.key));
    UseMachine(c.machine);
    WriteNumbered(40);
    // The program, the loaded document (4 KiB) and 8 KiB: too little for a
    // SavedArea of the text area on any adapter (CGA's is about 14 KiB).
    const sim::ProgramSetup& p = sim::Program();
    sim::Program().memory_top_seg =
        (uint16_t)(p.psp_seg + 0x10 + p.image.image_paras + 0x100 + 0x200);
    sim::Outcome out = RunViewer({c.key});
    ASSERT_EQ(out.ending, sim::Ending::kExited) << out.stdout_text;
    EXPECT_EQ(out.exit_code, 203);
    EXPECT_EQ(out.stdout_text, "Runtime error 203\r\n");
    EXPECT_EQ(sim::RenderScreen().kind, sim::ScreenKind::kText);
  }
}
#endif  // VIEWER_VERSION == 110

}  // namespace
