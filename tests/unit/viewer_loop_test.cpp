// Start-up and the key loop on the simulated PC: the adapter switch, the
// first page, the end on Esc, 1.30's one redraw for keys typed ahead, its
// Ctrl-Break handler, and the machines without a graphics mode.
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace {

using viewtest::ViewerTest;

constexpr uint16_t kNavigationKeys[] = {kKeyDown, kKeyUp, kKeyPgDn, kKeyPgUp, kKeyHome, kKeyEnd};

// On an EGA machine detection gives 3, so any other kind came from the switch.
TEST_F(ViewerTest, FirstArgumentChoosesTheAdapter) {
  struct Case {
    const char* tail;
    int16_t kind;
  } cases[] = {
      {" /V", kVga}, {" /v", kVga},      {" /E", kEga},      {" /e", kEga},   {" /C", kCga},
      {" /c", kCga}, {" /H", kHercules}, {" /h", kHercules}, {"   /c", kCga}, {" /V /C", kVga},
      {"", kEga},    {" /VGA", kEga},    {" -V", kEga},      {" V", kEga},    {" x/V", kEga},
      {" /X", kEga}, {" /", kEga},       {"\t/c", kCga},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    UseMachine(sim::Machine::kEga);
    WriteNumbered(3);
    sim::Program().command_tail = c.tail;
    sim::Outcome out = RunViewer({kKeyEsc});
    ASSERT_EQ(out.ending, sim::Ending::kExited) << out.stdout_text;
    EXPECT_EQ(AdapterKind, c.kind);
  }
}

TEST_F(ViewerTest, ShortDocumentStaysOnItsFirstPage) {
  WriteNumbered(5);
  Then([] {
    EXPECT_EQ(viewtest::ShownPage(), viewtest::PageFor(6, 5));
    EXPECT_EQ(viewtest::StatusField(), "   5");
    for (uint16_t key : kNavigationKeys) sim::PushKey(key);
  });
  Then([] {
    EXPECT_EQ(PageEnd, 6);
    EXPECT_EQ(viewtest::ShownPage(), viewtest::PageFor(6, 5));
    EXPECT_TRUE(viewtest::AllZero(viewtest::Snapshot(15 * 5, 15 * viewtest::Rows() - 1)));
    sim::PushKey(kKeyEsc);
  });
  EXPECT_EQ(RunViewer().ending, sim::Ending::kExited);
}

TEST_F(ViewerTest, EscEndsInTextModeWithExitCodeZero) {
  struct Case {
    sim::Machine machine;
    uint16_t before_esc;
  } cases[] = {
      {sim::Machine::kVga, kKeyPgDn},
      {sim::Machine::kCga, kKeyDown},
      {sim::Machine::kEga, kKeyEnd},
      {sim::Machine::kHercules, kKeyHome},
  };
  for (const Case& c : cases) {
    UseMachine(c.machine);
    WriteNumbered(100);
    sim::Outcome out = RunViewer({c.before_esc, kKeyEsc});
    ASSERT_EQ(out.ending, sim::Ending::kExited);
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.stdout_text, "");
    if (c.machine == sim::Machine::kHercules) {
      EXPECT_EQ(sim::HerculesModeControl(), 0x28);
      EXPECT_EQ(sim::RenderScreen().kind, sim::ScreenKind::kText);
    } else {
      EXPECT_EQ(sim::VideoMode(), 3);
    }
    EXPECT_EQ(sim::OpenFileCount(), 0);
  }
}

#if VIEWER_VERSION == 130
// Five Downs typed ahead: the number is drawn for each, the page once, after
// the last, five lines further on. The map mask shows every line drawn: 9
// for the number, 15 for a page line.
TEST_F(ViewerTest, KeysTypedAheadCostOneRedraw) {
  WriteNumbered(50);
  const int rows = viewtest::Rows();
  Then([] {
    sim::ClearPortTrace();
    sim::PushKeys({kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown});
  });
  Then([rows] {
    std::vector<int> expected(5, 9);
    expected.insert(expected.end(), rows, 15);
    EXPECT_EQ(viewtest::MapMaskWrites(), expected);
    EXPECT_EQ(DrawnEnd, rows + 6);
    EXPECT_EQ(viewtest::StatusField(), "  " + std::to_string(rows + 5));
    EXPECT_EQ(viewtest::ShownPage(), viewtest::PageFor(rows + 6, 50));
    sim::PushKey(kKeyEsc);
  });
  EXPECT_EQ(RunViewer().ending, sim::Ending::kExited);
}
#endif  // VIEWER_VERSION == 130

#if VIEWER_VERSION == 130
// 1.30 draws the first page with only part of the text indexed and goes on
// indexing while no key waits; keys typed ahead before the index is complete
// move exactly as with the whole index.
TEST_F(ViewerTest, FirstPageBeforeTheWholeIndex) {
  static constexpr int kLines = 3000;
  const int r = viewtest::Rows();
  struct Case {
    std::vector<uint16_t> keys;
    int end;
  } cases[] = {
      {{kKeyPgDn}, 2 * r + 1},
      {{kKeyPgDn, kKeyPgDn, kKeyDown}, 3 * r + 2},
      {{kKeyEnd}, kLines + 1},
      {{kKeyEnd, kKeyDown, kKeyPgDn}, kLines + 1},
      {{kKeyEnd, kKeyPgUp, kKeyUp}, kLines - r},
      {{kKeyHome, kKeyEnd, kKeyHome}, r + 1},
  };
  WriteNumbered(kLines);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    Then([&c, r] {
      EXPECT_GE(LineCount, r);
      EXPECT_LT(LineCount, kLines);
      EXPECT_EQ(viewtest::ShownPage(), viewtest::PageFor(r + 1, kLines));
      for (uint16_t key : c.keys) sim::PushKey(key);
    });
    Then([&c] {
      EXPECT_EQ(PageEnd, c.end);
      std::string number = std::to_string(c.end - 1);
      EXPECT_EQ(viewtest::StatusField(), std::string(4 - number.size(), ' ') + number);
      EXPECT_EQ(viewtest::ShownPage(), viewtest::PageFor(c.end, kLines));
      sim::PushKey(kKeyEsc);
    });
    EXPECT_EQ(RunViewer().ending, sim::Ending::kExited);
  }
  // Left alone long enough, the viewer has indexed every line.
  sim::SetIdlePollLimit(100);
  Then([] {
    EXPECT_EQ(LineCount, kLines);
    EXPECT_EQ(PageEnd, viewtest::Rows() + 1);
    sim::PushKey(kKeyEsc);
  });
  EXPECT_EQ(RunViewer().ending, sim::Ending::kExited);
  sim::SetIdlePollLimit(3);
}
#endif  // VIEWER_VERSION == 130

#if VIEWER_VERSION == 130
// 1.30 with a text without any NUL has no line: the number shows 0.
TEST_F(ViewerTest, TextWithoutLineEndShowsNoLine) {
  WriteDocument(payload::BuildRawPayload({testdoc::NumberedFont(), 0, {}, {'a', 'b', 'c'}}));
  Then([] {
    EXPECT_EQ(LineCount, 0);
    EXPECT_EQ(viewtest::StatusField(), "   0");
    EXPECT_TRUE(viewtest::AllZero(viewtest::Snapshot(0, 15 * viewtest::Rows() - 1)));
    sim::PushKeys({kKeyDown, kKeyEnd, kKeyPgDn});
  });
  Then([] {
    EXPECT_EQ(PageEnd, 1);
    EXPECT_TRUE(viewtest::AllZero(viewtest::Snapshot(0, 15 * viewtest::Rows() - 1)));
    sim::PushKey(kKeyEsc);
  });
  EXPECT_EQ(RunViewer().ending, sim::Ending::kExited);
}
#endif  // VIEWER_VERSION == 130

// 1.30 points INT 1Bh at a handler that only returns; 1.10 leaves Ctrl-Break
// to DOS, whose INT 23h the run-time ignores. Neither ends.
TEST_F(ViewerTest, CtrlBreakDoesNotEndTheViewer) {
  WriteNumbered(40);
  Then([] {
    if constexpr (kVersion == 130)
      EXPECT_TRUE(viewtest::SameVector(sim::VectorAt(0x1B), BreakIgnoreHandler()));
    sim::PressCtrlBreak();
    sim::PushKey(kKeyDown);
  });
  Then([] {
    EXPECT_EQ(PageEnd, viewtest::Rows() + 2);
    sim::PushKey(kKeyEsc);
  });
  sim::Outcome out = RunViewer();
  ASSERT_EQ(out.ending, sim::Ending::kExited);
  EXPECT_EQ(out.exit_code, 0);
  sim::BreakCounts breaks = sim::CtrlBreakCounts();
  EXPECT_EQ(breaks.taken_at_1b, kVersion == 130 ? 1 : 0);
  EXPECT_EQ(breaks.taken_at_23h, kVersion == 130 ? 0 : 1);
  EXPECT_TRUE(viewtest::SameVector(sim::VectorAt(0x1B), sim::InitialVector(0x1B)));
}

// A monochrome text adapter without the Hercules signature has no graphics
// mode. 1.10 runs its key loop on the unchanged text screen, every key but
// Esc ignored; 1.30 says so and ends. Neither writes to a video window.
TEST_F(ViewerTest, NoGraphicsAdapter) {
  UseMachine(sim::Machine::kMda);
  WriteNumbered(40);
  std::vector<uint8_t> text_page;
  for (uint32_t a = 0xB0000; a < 0xB1000; ++a) text_page.push_back(sim::PeekByte(a));
  sim::PushKeys({kKeyDown, kKeyEnd, kKeyPgDn, kKeyUp, kKeyHome, kKeyPgUp, kKeyF1, kKeyF2, kKeyF7,
                 kKeyF8, kKeyF9, kKeyEsc});
  sim::Outcome out = RunViewer();
  ASSERT_EQ(out.ending, sim::Ending::kExited);
  EXPECT_EQ(out.exit_code, 0);
  if constexpr (kVersion == 110) {
    EXPECT_EQ(PageRows, -1);
    EXPECT_EQ(PageEnd, 0);
    EXPECT_EQ(out.stdout_text, "");
    EXPECT_EQ(sim::KeysWaiting(), 0u);
  } else {
    EXPECT_EQ(out.stdout_text, "This program needs a CGA, EGA, VGA or Hercules adapter !!\r\n");
    EXPECT_EQ(sim::KeysWaiting(), 12u);
  }
  EXPECT_TRUE(sim::PaletteLog().empty());
  EXPECT_TRUE(sim::ExecLog().empty());
  EXPECT_EQ(sim::VideoMode(), 7);
  EXPECT_EQ(sim::UnbackedWrites(), 0u);
  for (const sim::PortWrite& w : sim::PortTrace()) ADD_FAILURE() << "port write " << w.port;
  std::vector<uint8_t> after;
  for (uint32_t a = 0xB0000; a < 0xB1000; ++a) after.push_back(sim::PeekByte(a));
  EXPECT_EQ(after, text_page);
}

// A switch naming an adapter the machine lacks: the viewer says so and ends
// before it draws, leaving the adapter windows (where a memory manager may
// map upper memory) exactly as they were.
TEST_F(ViewerTest, SwitchToAnAbsentAdapter) {
  struct Case {
    sim::Machine machine;
    const char* tail;
  } cases[] = {
      {sim::Machine::kVga, " /H"},      {sim::Machine::kEga, " /H"},
      {sim::Machine::kCga, " /H"},      {sim::Machine::kMda, " /H"},
      {sim::Machine::kCga, " /V"},      {sim::Machine::kEga, " /V"},
      {sim::Machine::kHercules, " /V"}, {sim::Machine::kMda, " /V"},
      {sim::Machine::kCga, " /E"},      {sim::Machine::kHercules, " /E"},
      {sim::Machine::kMda, " /E"},      {sim::Machine::kHercules, " /C"},
      {sim::Machine::kMda, " /C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string((int)c.machine) + c.tail);
    UseMachine(c.machine);
    WriteNumbered(40);
    sim::Program().command_tail = c.tail;
    std::vector<uint8_t> windows;
    for (uint32_t a = 0xA0000; a < 0xC0000; ++a) windows.push_back(sim::PeekByte(a));
    sim::Outcome out = RunViewer({kKeyDown, kKeyEsc});
    ASSERT_EQ(out.ending, sim::Ending::kExited);
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.stdout_text, "Display adapter not found !!\r\n");
    EXPECT_EQ(sim::UnbackedWrites(), 0u);
    std::vector<uint8_t> after;
    for (uint32_t a = 0xA0000; a < 0xC0000; ++a) after.push_back(sim::PeekByte(a));
    EXPECT_TRUE(after == windows);
    EXPECT_EQ(sim::KeysWaiting(), 2u);
  }
}

}  // namespace
