// The menu of a work's volumes on the simulated PC: the bar under the keys,
// the volume run through EXEC with the menu's switch and the memory it
// leaves, the way back with the bar on the next entry, the messages for a
// missing volume and for too little memory, and the volumes' names.
#include <algorithm>
#include <string>
#include <vector>

#include "menu/menu.h"
#include "viewer_fixture.h"

namespace {

using viewtest::ViewerTest;

// Every pixel row of cell c holds c: a cell under the bar holds ~c, and the
// blank cell 0 at the end of an entry's row 255.
int BarRow() {
  for (int r = 0; r < viewtest::Rows(); ++r)
    if (viewtest::ScreenByte(79, 15 * r) == 0xFF) return r;
  return -1;
}

// The entry shown in text row r, the bar's inverted back.
std::string RowText(int r) {
  std::string s;
  bool bar = r == BarRow();
  for (int c = 0; c < 80; ++c) s.push_back((char)(bar ? ~viewtest::ScreenByte(c, 15 * r) : viewtest::ScreenByte(c, 15 * r)));
  while (!s.empty() && s.back() == 0) s.pop_back();
  return s;
}

std::string StatusCells(int col, int n) { return viewtest::CellsAt(viewtest::Bottom() - 15, col, n, 0); }

class MenuTest : public ViewerTest {
 protected:
  // BOOK.EXE: the menu with entries "V1" to "Vn", and BOOK1.EXE to
  // BOOKn.EXE as documents of the viewer, but for those in `missing`.
  void WriteMenu(int entries, std::vector<int> missing = {}) {
    std::vector<std::string> lines;
    for (int k = 1; k <= entries; ++k) lines.push_back("V" + std::to_string(k));
    std::vector<uint8_t> menu = testdoc::ReadBytes(DOS_MENU_PATH);
    std::vector<uint8_t> payload = payload::BuildPayload(testdoc::NumberedFont(), {},
                                                         payload::EncodeText(kVersion, lines));
    menu.insert(menu.end(), payload.begin(), payload.end());
    testdoc::WriteBytes(folder_ / "BOOK.EXE", menu);
    for (int k = 1; k <= entries; ++k) {
      if (std::find(missing.begin(), missing.end(), k) != missing.end()) continue;
      WriteLines({"volume " + std::to_string(k)});
      std::filesystem::rename(DocPath(), folder_ / ("BOOK" + std::to_string(k) + ".EXE"));
    }
    sim::Program().program_path = "C:\\BOOK.EXE";
    ASSERT_TRUE(sim::LoadImageFacts((folder_ / "BOOK.EXE").string()));
  }

  sim::Outcome RunMenuWith(std::initializer_list<uint16_t> keys) {
    sim::PushKeys(keys);
    size_t next = 0;
    sim::SetIdleHook([this, next]() mutable {
      if (next < steps_.size()) steps_[next++]();
    });
    sim::Outcome out = sim::Run([] { RunMenu(); });
    steps_.clear();
    return out;
  }
};

struct BarCase {
  const char* what;
  std::vector<uint16_t> keys;
  int choice;  // the entry under the bar
  int top;     // the entry in row 0
};

// 40 entries on VGA's 30 rows.
const BarCase kBarCases[] = {
    {"start", {}, 1, 1},
    {"Down", {kKeyDown}, 2, 1},
    {"Up on the first", {kKeyUp}, 1, 1},
    {"End", {kKeyEnd}, 40, 11},
    {"End, Home", {kKeyEnd, kKeyHome}, 1, 1},
    {"PgDn", {kKeyPgDn}, 31, 2},
    {"PgDn twice", {kKeyPgDn, kKeyPgDn}, 40, 11},
    {"PgDn, PgUp", {kKeyPgDn, kKeyPgUp}, 1, 1},
    {"End, Up past the page", {kKeyEnd, kKeyUp, kKeyHome, kKeyDown}, 2, 1},
    {"a key the menu does not take", {kKeyF1, kKeyF9}, 1, 1},
};

TEST_F(MenuTest, KeysMoveTheBar) {
  for (const BarCase& c : kBarCases) {
    SCOPED_TRACE(c.what);
    WriteMenu(40);
    sim::PushKeys({});
    for (uint16_t k : c.keys) sim::PushKey(k);
    sim::Outcome out = RunMenuWith({});
    ASSERT_EQ(out.ending, sim::Ending::kWaitingForKey);
    EXPECT_EQ(BarRow(), c.choice - c.top);
    EXPECT_EQ(RowText(0), "V" + std::to_string(c.top));
    EXPECT_EQ(RowText(BarRow()), "V" + std::to_string(c.choice));
    EXPECT_EQ(StatusCells(8, 4), std::string(4 - std::to_string(c.choice).size(), ' ') + std::to_string(c.choice));
  }
}

}  // namespace

namespace {

std::string MessageLine(int line) {
  int y = (viewtest::Rows() - 2) / 2 * 15 + 15 * line;
  return viewtest::CellsAt(y, 4);
}

// Enter on the second entry: the menu gives back its payload and all but its
// program's block (prefix, code, data, stack: at most 16 KB), leaves the
// graphics mode and runs BOOK2.EXE with its own switch; afterwards the page
// is drawn again with the bar on the third entry.
TEST_F(MenuTest, EnterRunsTheVolumeAndComesBackOnTheNext) {
  WriteMenu(4);
  sim::Program().command_tail = " /v";
  uint16_t kept = (uint16_t)(0x10 + sim::Program().image.image_paras);
  sim::ExecPlan plan;
  plan.as_child = [] { EXPECT_EQ(sim::VideoMode(), 3); };
  sim::PlanExec(plan);
  sim::Outcome out = RunMenuWith({kKeyDown, kKeyEnter});
  ASSERT_EQ(out.ending, sim::Ending::kWaitingForKey);
  ASSERT_EQ(sim::ExecLog().size(), 1u);
  const sim::ExecCall& call = sim::ExecLog()[0];
  EXPECT_EQ(call.path, "C:\\BOOK2.EXE");
  EXPECT_EQ(call.tail, std::string("\x03 /v\r", 5));
  EXPECT_EQ(call.block_paras, kept);
  EXPECT_LE(kept * 16u, 16384u);
  EXPECT_EQ(call.error, 0);
  EXPECT_EQ(sim::VideoMode(), 0x12);
  EXPECT_EQ(BarRow(), 2);
  EXPECT_EQ(RowText(0), "V1");
  EXPECT_EQ(RowText(3), "V4");
  EXPECT_GT(sim::ProgramBlockParas(), kept) << "the block grown back";
}

// Without a switch the volume gets an empty command line and detects the
// adapter itself; Enter on the last entry leaves the bar there.
TEST_F(MenuTest, LastVolumeKeepsTheBar) {
  WriteMenu(2);
  sim::Outcome out = RunMenuWith({kKeyEnd, kKeyEnter});
  ASSERT_EQ(out.ending, sim::Ending::kWaitingForKey);
  ASSERT_EQ(sim::ExecLog().size(), 1u);
  EXPECT_EQ(sim::ExecLog()[0].path, "C:\\BOOK2.EXE");
  EXPECT_EQ(sim::ExecLog()[0].tail, std::string("\x00\r", 2));
  EXPECT_EQ(BarRow(), 1);
}

TEST_F(MenuTest, MissingVolumeIsSaidAndTheMenuGoesOn) {
  WriteMenu(3, {2});
  std::vector<std::string> shown;
  Then([&] {
    shown = {MessageLine(0), MessageLine(1)};
    sim::PushKey(kKeyDown);  // closes the message and is used up by it
  });
  sim::Outcome out = RunMenuWith({kKeyDown, kKeyEnter});
  ASSERT_EQ(out.ending, sim::Ending::kWaitingForKey);
  EXPECT_TRUE(sim::ExecLog().empty());
  EXPECT_EQ(shown, (std::vector<std::string>{"Can't find C:\\BOOK2.EXE", ""}));
  EXPECT_EQ(MessageLine(0), "");
  EXPECT_EQ(BarRow(), 1);
  EXPECT_EQ(RowText(2), "V3");
}

// Memory ends 24 KB above the menu's program: the volume (the viewer's
// image and stack alone take more) is not started, the reason is shown, and
// the menu has its block and payload back.
TEST_F(MenuTest, TooLittleMemoryIsSaidAndTheMenuGoesOn) {
  WriteMenu(2);
  sim::ProgramSetup& p = sim::Program();
  p.memory_top_seg = (uint16_t)(p.psp_seg + 0x10 + p.image.image_paras + 0x600);
  std::vector<std::string> shown;
  Then([&] {
    shown = {MessageLine(0), MessageLine(1).substr(0, 9)};
    sim::PushKey(kKeyEnter);  // closes the message
  });
  sim::Outcome out = RunMenuWith({kKeyEnter});
  ASSERT_EQ(out.ending, sim::Ending::kWaitingForKey);
  EXPECT_TRUE(sim::ExecLog().empty());
  EXPECT_EQ(shown, (std::vector<std::string>{"Not enough memory for C:\\BOOK1.EXE", "it needs "}));
  EXPECT_EQ(BarRow(), 0);
  EXPECT_EQ(RowText(1), "V2");
}

TEST_F(MenuTest, EscEndsInTextMode) {
  WriteMenu(2);
  sim::Outcome out = RunMenuWith({kKeyDown, kKeyEsc});
  EXPECT_EQ(out.ending, sim::Ending::kExited);
  EXPECT_EQ(out.exit_code, 0);
  EXPECT_EQ(sim::VideoMode(), 3);
  EXPECT_EQ(out.open_files, 0);
}

struct NameCase {
  const char* own;
  int k, count;
  const char* volume;  // nullptr: no name
};

// makedoc cuts the base so that it and the last volume's number keep to
// eight characters; the menu finds the volumes by the same rule.
const NameCase kNameCases[] = {
    {"C:\\BOOKS\\NOTES.EXE", 3, 12, "C:\\BOOKS\\NOTES3.EXE"},
    {"C:\\LONGNAME.EXE", 12, 12, "C:\\LONGNA12.EXE"},
    {"C:\\LONGNAME.EXE", 3, 12, "C:\\LONGNA3.EXE"},
    {"C:\\DIR.X\\WORK", 1, 2, "C:\\DIR.X\\WORK1.EXE"},
    {"A:WORK.COM", 2, 9, "A:WORK2.COM"},
    {"", 1, 2, nullptr},
    {"C:\\", 1, 2, nullptr},
};

TEST_F(MenuTest, VolumeNamesFollowTheMenusOwn) {
  for (const NameCase& c : kNameCases) {
    SCOPED_TRACE(c.own);
    sim::Program().program_path = c.own;
    sim::Program().dos2_environment = c.own[0] == 0;
    char path[80] = "unchanged";
    bool named = false;
    sim::Run([&] {
      StartRuntime();
      named = VolumePath((int16_t)c.k, (int16_t)c.count, path, sizeof path);
    });
    EXPECT_EQ(named, c.volume != nullptr);
    if (c.volume) EXPECT_STREQ(path, c.volume);
  }
}

}  // namespace
