// The navigation table: its arithmetic case by case, its invariants over
// every reachable position of small documents, and the screen following the
// keys on every adapter (1.10's scrolls must leave exactly what a fresh page
// draw leaves).
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace {

using viewtest::ViewerTest;

constexpr uint16_t kNavigationKeys[] = {kKeyDown, kKeyUp, kKeyPgDn, kKeyPgUp, kKeyHome, kKeyEnd};

TEST(NavigateTest, Table) {
  struct Case {
    const char* name;
    uint16_t key;
    int rows, lines, end, expected;
  } cases[] = {
      // A document shorter than a page never moves.
      {"C < R Down", kKeyDown, 30, 10, 11, 11},
      {"C < R Up", kKeyUp, 30, 10, 11, 11},
      {"C < R PgDn", kKeyPgDn, 30, 10, 11, 11},
      {"C < R PgUp", kKeyPgUp, 30, 10, 11, 11},
      {"C < R Home", kKeyHome, 30, 10, 11, 11},
      {"C < R End", kKeyEnd, 30, 10, 11, 11},
      {"empty C < R End", kKeyEnd, 30, 0, 1, 1},
      // One full page: first page and last page at once.
      {"C = R Down", kKeyDown, 30, 30, 31, 31},
      {"C = R PgDn", kKeyPgDn, 30, 30, 31, 31},
      {"C = R End", kKeyEnd, 30, 30, 31, 31},
      {"C = R Up", kKeyUp, 30, 30, 31, 31},
      {"C = R Home", kKeyHome, 30, 30, 31, 31},
      // One line more than a page.
      {"C = R+1 Down", kKeyDown, 30, 31, 31, 32},
      {"C = R+1 Down at the end", kKeyDown, 30, 31, 32, 32},
      {"C = R+1 PgDn", kKeyPgDn, 30, 31, 31, 32},
      {"C = R+1 End", kKeyEnd, 30, 31, 31, 32},
      {"C = R+1 Up back", kKeyUp, 30, 31, 32, 31},
      {"C = R+1 PgUp back", kKeyPgUp, 30, 31, 32, 31},
      {"C = R+1 Home back", kKeyHome, 30, 31, 32, 31},
      // PgDn with fewer than R lines below the page ends like End.
      {"PgDn 20 below", kKeyPgDn, 30, 50, 31, 51},
      {"PgDn R-1 below", kKeyPgDn, 30, 59, 31, 60},
      {"PgDn exactly R below", kKeyPgDn, 30, 60, 31, 61},
      {"PgDn a full page below", kKeyPgDn, 30, 100, 31, 61},
      {"PgDn last full step", kKeyPgDn, 30, 100, 71, 101},
      {"PgDn one short of a step", kKeyPgDn, 30, 100, 72, 101},
      {"PgDn on the last page", kKeyPgDn, 30, 100, 101, 101},
      // PgUp with a top line from 2 to R goes to the first page.
      {"PgUp top line 2", kKeyPgUp, 30, 100, 32, 31},
      {"PgUp top line 15", kKeyPgUp, 30, 100, 45, 31},
      {"PgUp top line R", kKeyPgUp, 30, 100, 60, 31},
      {"PgUp top line R+1", kKeyPgUp, 30, 100, 61, 31},
      {"PgUp top line R+2", kKeyPgUp, 30, 100, 62, 32},
      {"PgUp on the first page", kKeyPgUp, 30, 100, 31, 31},
      {"Up top line 2", kKeyUp, 30, 100, 32, 31},
      {"Up on the first page", kKeyUp, 30, 100, 31, 31},
      {"Home from the last page", kKeyHome, 30, 100, 101, 31},
      {"End from the first page", kKeyEnd, 30, 100, 31, 101},
      // 1.10's line limit.
      {"2499 End", kKeyEnd, 30, 2499, 31, 2500},
      {"2499 Down at the end", kKeyDown, 30, 2499, 2500, 2500},
      {"2499 PgDn at the end", kKeyPgDn, 30, 2499, 2500, 2500},
      {"2499 Up from the end", kKeyUp, 30, 2499, 2500, 2499},
      {"6999 End", kKeyEnd, 22, 6999, 23, 7000},
      // One row a page.
      {"R = 1 PgDn", kKeyPgDn, 1, 5, 2, 3},
      {"R = 1 PgUp", kKeyPgUp, 1, 5, 4, 3},
      {"R = 1 PgUp to the first page", kKeyPgUp, 1, 5, 3, 2},
      // Keys outside the table.
      {"F3", 0x3D00, 30, 100, 50, 50},
      {"letter", 0x1E61, 30, 100, 50, 50},
      {"Down's character code alone", 0x0050, 30, 100, 50, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Navigate(c.key, (int16_t)c.rows, (int16_t)c.lines, (int16_t)c.end), c.expected)
        << c.name;
  }
}

// From every position the table can reach, every key keeps the page full
// (or, for a short document, in place) and names only existing lines.
TEST(NavigateTest, KeepsItsInvariants) {
  for (int r = 1; r <= 6; ++r) {
    for (int c = 0; c <= 15; ++c) {
      int lo = c >= r ? r + 1 : c + 1, hi = c + 1;
      for (int p = lo; p <= hi; ++p) {
        for (uint16_t key : kNavigationKeys) {
          int next = Navigate(key, (int16_t)r, (int16_t)c, (int16_t)p);
          SCOPED_TRACE("R " + std::to_string(r) + " C " + std::to_string(c) + " P " +
                       std::to_string(p) + " key " + std::to_string(key));
          if (c >= r) {
            EXPECT_GE(next, r + 1);
            EXPECT_LE(next, c + 1);
          } else {
            EXPECT_EQ(next, c + 1);
          }
        }
      }
    }
  }
}

class NavigationScreenTest : public ViewerTest,
                             public ::testing::WithParamInterface<sim::Machine> {};

// Ten Downs reach the last page; Home, End and ten Ups go back and forth.
// Each screen must be the page for PageEnd, byte for byte the same whichever
// way it was reached.
TEST_P(NavigationScreenTest, ScreenFollowsTheKeys) {
  UseMachine(GetParam());
  const int rows = viewtest::Rows(), lines = rows + 10;
  WriteNumbered(lines);
  std::vector<uint8_t> first, last;
  auto area = [rows] { return viewtest::Snapshot(0, 15 * rows); };
  auto expect_page = [&](int end) {
    EXPECT_EQ(PageEnd, end);
    EXPECT_EQ(viewtest::ShownPage(), viewtest::PageFor(end, lines));
    EXPECT_EQ(viewtest::StatusField(),
              std::string(4 - std::to_string(end - 1).size(), ' ') + std::to_string(end - 1));
  };
  Then([&] {
    expect_page(rows + 1);
    first = area();
    for (int i = 0; i < 10; ++i) sim::PushKey(kKeyDown);
  });
  Then([&] {
    expect_page(lines + 1);
    last = area();
    sim::PushKey(kKeyHome);
  });
  Then([&] {
    expect_page(rows + 1);
    EXPECT_EQ(area(), first);
    sim::PushKey(kKeyEnd);
  });
  Then([&] {
    EXPECT_EQ(area(), last);
    sim::PushKeys({kKeyUp, kKeyUp, kKeyUp});
  });
  Then([&] {
    expect_page(lines - 2);
    for (int i = 0; i < 7; ++i) sim::PushKey(kKeyUp);
  });
  Then([&] {
    expect_page(rows + 1);
    EXPECT_EQ(area(), first);
    sim::PushKey(kKeyEsc);
  });
  sim::Outcome out = RunViewer();
  ASSERT_EQ(out.ending, sim::Ending::kExited) << out.stdout_text;
  EXPECT_EQ(out.exit_code, 0);
}

// Every byte of the screen, all four planes on EGA and VGA.
std::vector<uint8_t> WholeScreen() { return viewtest::Snapshot(0, viewtest::Bottom()); }

// The screen a full redraw gives for PageEnd now: the cleared screen, the
// status line with its number and RedrawPage. What the viewer drew, ShownEnd
// and the map mask are put back, so the run goes on from the viewer's own
// screen.
std::vector<uint8_t> FullRedraw() {
  const std::vector<uint8_t> shown = WholeScreen();
  const int16_t shown_end = ShownEnd;
  const uint8_t mask = sim::MapMask();
  ClearPixelRows(0, 0, kVersion == 110 ? 640 : 79, (int16_t)viewtest::Bottom());
  DrawStatusLine();
  DrawStatusNumber(StatusNumber());
  RedrawPage();
  std::vector<uint8_t> redrawn = WholeScreen();
  viewtest::PutSnapshot(0, viewtest::Bottom(), shown);
  ShownEnd = shown_end;
  if (viewtest::Planar()) SetMapMask(mask);
  return redrawn;
}

// Where two screens first differ, or "" when they are the same.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] == b[i]) continue;
    const size_t plane_bytes = (size_t)(viewtest::Bottom() + 1) * 80, at = i % plane_bytes;
    return "plane " + std::to_string(i / plane_bytes) + ", pixel row " + std::to_string(at / 80) +
           ", byte column " + std::to_string(at % 80);
  }
  return a.size() == b.size() ? "" : "sizes differ";
}

// Keys typed ahead in one go, then the screen once no key waits: byte for
// byte, on every plane, the screen a full redraw gives, whether the viewer
// scrolled, redrew or kept the page, also after the operations that draw
// over the page (help, save prompt, shell) or change only the palette or
// the Hercules picture. On EGA and VGA the map mask shows how 1.30 got
// there: a scroll sets 15 twice (the move and the new line), a redraw once
// a row.
TEST_P(NavigationScreenTest, ScrollEndsAsAFullRedraw) {
  enum Ink { kKept, kScrolled, kRedrawn, kAny };
  struct Step {
    const char* name;
    std::vector<uint16_t> keys;
    Ink ink;
  };
  const std::vector<Step> steps = {
      {"Down", {kKeyDown}, kScrolled},
      {"Up", {kKeyUp}, kScrolled},
      {"Down twice", {kKeyDown, kKeyDown}, kRedrawn},
      {"Down, Down, Up", {kKeyDown, kKeyDown, kKeyUp}, kScrolled},
      {"Up, Down", {kKeyUp, kKeyDown}, kKept},
      {"Up, Up, Down", {kKeyUp, kKeyUp, kKeyDown}, kScrolled},
      {"F7, Down", {kKeyF7, kKeyDown}, kScrolled},
      {"F8, Up", {kKeyF8, kKeyUp}, kScrolled},
      {"F5, F6, Down", {kKeyF5, kKeyF6, kKeyDown}, kScrolled},
      {"help, Down", {kKeyF1, kKeyEsc, kKeyDown}, kAny},
      {"Down, help", {kKeyDown, kKeyF1, kKeyEsc}, kAny},
      {"save prompt answered No, Up", {kKeyF9, kKeyUpperN, kKeyUp}, kAny},
      {"shell, Down", {kKeyF2, kKeyDown}, kAny},
      {"PgDn, Up", {kKeyPgDn, kKeyUp}, kRedrawn},
      {"End", {kKeyEnd}, kRedrawn},
      {"Down on the last page", {kKeyDown}, kKept},
      {"Up from the last page", {kKeyUp}, kScrolled},
      {"Home", {kKeyHome}, kRedrawn},
      {"Up on the first page", {kKeyUp}, kKept},
  };
  UseMachine(GetParam());
  const int rows = viewtest::Rows(), lines = 3 * rows;
  WriteNumbered(lines);
  sim::PlanExec(sim::ExecPlan{});
  const Step* last = nullptr;
  auto check = [&] {
    SCOPED_TRACE(last->name);
    int fifteens = 0;
    for (int m : viewtest::MapMaskWrites()) fifteens += m == 15;
    EXPECT_EQ(viewtest::ShownPage(), viewtest::PageFor(PageEnd, lines));
    EXPECT_EQ(FirstDifference(WholeScreen(), FullRedraw()), "");
    const int expected[] = {0, 2, rows};
    if (kVersion == 130 && viewtest::Planar() && last->ink != kAny)
      EXPECT_EQ(fifteens, expected[last->ink]);
  };
  for (const Step& step : steps) {
    Then([&, step_ptr = &step] {
      if (last) check();
      last = step_ptr;
      sim::ClearPortTrace();
      for (uint16_t key : step_ptr->keys) sim::PushKey(key);
    });
  }
  Then([&] {
    check();
    EXPECT_EQ(PageEnd, rows + 1);
    sim::PushKey(kKeyEsc);
  });
  sim::Outcome out = RunViewer();
  ASSERT_EQ(out.ending, sim::Ending::kExited) << out.stdout_text;
  EXPECT_EQ(sim::ExecLog().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Adapters, NavigationScreenTest,
                         ::testing::Values(sim::Machine::kCga, sim::Machine::kEga,
                                           sim::Machine::kVga, sim::Machine::kHercules));

#if VIEWER_VERSION == 110
// 1.10 indexes 2499 lines: End shows lines 2500 - R to 2499 and Down then
// does nothing.
TEST_F(ViewerTest, LastPageAtTheLineLimit) {
  WriteNumbered(2600);
  Then([] { sim::PushKey(kKeyEnd); });
  Then([] {
    EXPECT_EQ(viewtest::ShownPage(), viewtest::PageFor(2500, 2499));
    EXPECT_EQ(viewtest::StatusField(), "2499");
    sim::PushKey(kKeyDown);
  });
  Then([] {
    EXPECT_EQ(PageEnd, 2500);
    EXPECT_EQ(viewtest::ShownPage(), viewtest::PageFor(2500, 2499));
    sim::PushKey(kKeyEsc);
  });
  EXPECT_EQ(RunViewer().ending, sim::Ending::kExited);
}
#endif  // VIEWER_VERSION == 110

}  // namespace
