// Colours, the Hercules picture shift and the save into the own executable
// on the simulated PC: the colour cycle, F5/F6 and the CRTC writes they
// cause, and what F9 does to the file on success, on failure and when the
// answer is no.
#include <string>
#include <vector>

#include "viewer_fixture.h"

namespace {

using viewtest::ViewerTest;

constexpr const char* kDoc = "C:\\DOC.EXE";
constexpr sim::FileStamp kOldStamp{0x4C21, 0x1A2F};
constexpr uint16_t kAltY = 0x1500, kAltN = 0x3100, kSpace = 0x3920;

class SettingsTest : public ViewerTest {
 protected:
  uint32_t ColourOffset() const { return sim::Program().image.colour_setting_offset; }
  uint32_t SyncOffset() const { return sim::Program().image.sync_setting_offset; }

  // The document with some of its setting bytes changed, as by an earlier save.
  void PatchDocument(uint32_t offset, uint8_t value) {
    std::vector<uint8_t> bytes = DocBytes();
    bytes.at(offset) = value;
    testdoc::WriteBytes(DocPath(), bytes);
  }

  // The middle line of the save box (colour 15 over a cleared area).
  static std::string BoxMiddle() {
    return viewtest::CellsAt(((viewtest::Rows() - 3) / 2) * 15 + 15, 27, 23);
  }
};

// Offsets at which two files differ; both must have the same length.
std::vector<size_t> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<size_t> at;
  EXPECT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) at.push_back(i);
  return at;
}

// Sixteen presses return to the start, through 38h to 3Fh after 7.
TEST_F(SettingsTest, ColourCycle) {
  WriteNumbered(3);
  struct Case {
    uint16_t key;
    int reg;
    std::vector<int> values;
  } cases[] = {
      {kKeyF7, 15, {0, 1, 2, 3, 4, 5, 6, 7, 56, 57, 58, 59, 60, 61, 62, 63}},
      {kKeyF8, 0, {1, 2, 3, 4, 5, 6, 7, 56, 57, 58, 59, 60, 61, 62, 63, 0}},
  };
  for (const Case& c : cases) {
    size_t before = 0;
    Then([&] {
      before = viewtest::PaletteValues(c.reg).size();
      for (int i = 0; i < 16; ++i) sim::PushKey(c.key);
    });
    Then([&] {
      std::vector<int> values = viewtest::PaletteValues(c.reg);
      EXPECT_EQ(std::vector<int>(values.begin() + before, values.end()), c.values);
      EXPECT_EQ(sim::PaletteRegister(c.reg), c.values.back());
      sim::PushKey(kKeyEsc);
    });
    ASSERT_EQ(RunViewer().ending, sim::Ending::kExited);
  }
}

// A colour changed by other means than the cycle never moves; each press
// loads it into the register again.
TEST_F(SettingsTest, ColourOutsideTheCycleStays) {
  WriteNumbered(3);
  PatchDocument(ColourOffset(), 0x2A);
  PatchDocument(ColourOffset() + 1, 0x10);
  sim::Outcome out = RunViewer({kKeyF7, kKeyF8, kKeyF7, kKeyEsc});
  ASSERT_EQ(out.ending, sim::Ending::kExited);
  EXPECT_EQ(BackgroundColour, 0x2A);
  EXPECT_EQ(TextColour, 0x10);
  std::vector<int> text = viewtest::PaletteValues(15), ground = viewtest::PaletteValues(0);
  EXPECT_EQ(text, std::vector<int>(kVersion == 130 ? 3 : 2, 0x10));
  EXPECT_EQ(ground, std::vector<int>(kVersion == 130 ? 2 : 1, 0x2A));
}

// The word outputs to 3B4h that program the Hercules graphics CRTC.
std::vector<uint16_t> CrtcPairs() {
  std::vector<uint16_t> pairs;
  for (const sim::PortWrite& w : sim::PortTrace())
    if (w.port == 0x3B4 && w.word) pairs.push_back(w.value);
  return pairs;
}

#if VIEWER_VERSION == 130
// F5 and F6 step the sync position, wrapping within the byte, and reload the
// CRTC without clearing the picture.
TEST_F(SettingsTest, HerculesShift) {
  struct Case {
    uint8_t start;
    std::vector<uint16_t> keys;
    uint8_t end;
  } cases[] = {
      {0x2B, {kKeyF5}, 0x2C}, {0x2B, {kKeyF6}, 0x2A},         {0xFF, {kKeyF5}, 0x00},
      {0x00, {kKeyF6}, 0xFF}, {0x2B, {kKeyF5, kKeyF6}, 0x2B}, {0x40, {kKeyF5, kKeyF5}, 0x42},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    UseMachine(sim::Machine::kHercules);
    WriteNumbered(40);
    PatchDocument(SyncOffset(), c.start);
    std::vector<uint8_t> picture;
    Then([&] {
      EXPECT_EQ(sim::CrtcRegister(2), c.start);
      picture = viewtest::Snapshot(0, viewtest::Bottom() - 1);
      sim::ClearPortTrace();
      for (uint16_t key : c.keys) sim::PushKey(key);
    });
    Then([&] {
      EXPECT_EQ(sim::CrtcRegister(2), c.end);
      EXPECT_EQ(HerculesGraphicsCrtc[2], 0x0002 | (c.end << 8));
      std::vector<uint16_t> pairs = CrtcPairs();
      ASSERT_EQ(pairs.size(), 12 * c.keys.size());
      for (size_t k = 0; k < c.keys.size(); ++k)
        for (int reg = 0; reg < 12; ++reg) EXPECT_EQ(pairs[12 * k + reg] & 0xFF, reg);
      EXPECT_EQ(pairs.back() & 0xFF, 11);
      EXPECT_EQ(pairs[pairs.size() - 10], 0x0002 | (c.end << 8));
      EXPECT_EQ(sim::HerculesModeControl(), 0x8A);
      EXPECT_EQ(viewtest::Snapshot(0, viewtest::Bottom() - 1), picture);
      sim::PushKey(kKeyEsc);
    });
    ASSERT_EQ(RunViewer().ending, sim::Ending::kExited);
  }
}
#endif  // VIEWER_VERSION == 130

// F5 and F6 do nothing on other adapters; in 1.10 F5, F6 and F9 are no keys.
TEST_F(SettingsTest, ShiftAndSaveKeysDoNothingWhereAbsent) {
  WriteNumbered(40);
  std::vector<uint8_t> screen;
  const std::vector<uint8_t> file = DocBytes();
  Then([&] {
    screen = viewtest::Snapshot(0, viewtest::Bottom() - 1);
    sim::ClearPortTrace();
    sim::PushKeys({kKeyF5, kKeyF6, kKeyF5});
    if constexpr (kVersion == 110) sim::PushKeys({kKeyF9, kKeyLowerY, kKeyUpperY, kSpace});
  });
  Then([&] {
    for (const sim::PortWrite& w : sim::PortTrace())
      EXPECT_NE(w.port & 0xFFF0, 0x3B0) << "Hercules port " << w.port;
    EXPECT_EQ(HerculesGraphicsCrtc[2] >> 8, kVersion == 110 ? 0x2D : 0x2B);
    EXPECT_EQ(viewtest::Snapshot(0, viewtest::Bottom() - 1), screen);
    sim::PushKey(kKeyEsc);
  });
  ASSERT_EQ(RunViewer().ending, sim::Ending::kExited);
  EXPECT_EQ(DocBytes(), file);
}

#if VIEWER_VERSION == 130
// Y writes the settings of the adapter in place: two colour bytes, or on
// Hercules the one sync byte. Length, all other bytes, date, time and the
// read-only attribute stay; the next start of the file begins with them.
TEST_F(SettingsTest, SaveWritesOnlyTheSettingBytes) {
  struct Case {
    sim::Machine machine;
    std::vector<uint16_t> changes;
    uint16_t attribute;
    uint16_t answer;
  } cases[] = {
      {sim::Machine::kVga, {kKeyF7, kKeyF8}, 0x20, kKeyUpperY},
      {sim::Machine::kEga, {kKeyF8, kKeyF8}, 0x21, kKeyLowerY},
      {sim::Machine::kCga, {kKeyF7}, 0x21, kKeyUpperY},
      {sim::Machine::kHercules, {kKeyF5, kKeyF7}, 0x23, kKeyLowerY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((int)c.machine);
    UseMachine(c.machine);
    WriteNumbered(4);
    sim::SetFileAttribute(kDoc, c.attribute);
    sim::SetFileStamp(kDoc, kOldStamp);
    const std::vector<uint8_t> before = DocBytes();
    const int rows = viewtest::Rows(), top = ((rows - 3) / 2) * 15;
    Then([&] {
      for (uint16_t key : c.changes) sim::PushKey(key);
      sim::PushKey(kKeyF9);
    });
    Then([&] {
      EXPECT_EQ(viewtest::CellsAt(top, 27, 23), "=======================");
      EXPECT_EQ(BoxMiddle(), "|     Save ? (Y/N)    |");
      EXPECT_EQ(viewtest::CellsAt(top + 30, 27, 23), "=======================");
      EXPECT_EQ(viewtest::CellsAt(0), "");  // the page is cleared under the box
      sim::PushKey(c.answer);
    });
    Then([&] {
      EXPECT_EQ(BoxMiddle(), "|      Save OK !      |");
      sim::PushKey(kSpace);
    });
    Then([&] {
      EXPECT_EQ(viewtest::ShownPage(), viewtest::PageFor(5, 4));
      EXPECT_TRUE(viewtest::AllZero(viewtest::Snapshot(4 * 15, viewtest::Bottom() - 18)));
      sim::PushKey(kKeyEsc);
    });
    ASSERT_EQ(RunViewer().ending, sim::Ending::kExited);
    const std::vector<uint8_t> after = DocBytes();
    if (c.machine == sim::Machine::kHercules) {
      EXPECT_EQ(Differences(before, after), std::vector<size_t>{SyncOffset()});
      EXPECT_EQ(after[SyncOffset()], 0x2C);
    } else {
      std::vector<size_t> changed = Differences(before, after);
      for (size_t at : changed) EXPECT_TRUE(at == ColourOffset() || at == ColourOffset() + 1);
      EXPECT_EQ(after[ColourOffset()], BackgroundColour);
      EXPECT_EQ(after[ColourOffset() + 1], TextColour);
    }
    EXPECT_EQ(sim::FileAttribute(kDoc), c.attribute);
    EXPECT_EQ(sim::GetFileStamp(kDoc), kOldStamp);
    EXPECT_EQ(sim::OpenFileCount(), 0);
    EXPECT_EQ(FileOpenMode, 0);

    const uint8_t background = BackgroundColour, text = TextColour;
    UseMachine(c.machine);
    Then([&] {
      if (c.machine == sim::Machine::kHercules) {
        EXPECT_EQ(sim::CrtcRegister(2), 0x2C);
      } else {
        ASSERT_GE(sim::PaletteLog().size(), 2u);
        EXPECT_EQ(sim::PaletteLog()[0].reg, 0);
        EXPECT_EQ(sim::PaletteLog()[0].value, background);
        EXPECT_EQ(sim::PaletteLog()[1].reg, 15);
        EXPECT_EQ(sim::PaletteLog()[1].value, text);
      }
      sim::PushKey(kKeyEsc);
    });
    ASSERT_EQ(RunViewer().ending, sim::Ending::kExited);
  }
}
#endif  // VIEWER_VERSION == 130

#if VIEWER_VERSION == 130
// Overwriting bytes in place needs no free space.
TEST_F(SettingsTest, SaveOnAFullDisk) {
  WriteNumbered(4);
  sim::SetDiskFreeBytes(0);
  Then([] { sim::PushKeys({kKeyF7, kKeyF9, kKeyUpperY}); });
  Then([] {
    EXPECT_EQ(BoxMiddle(), "|      Save OK !      |");
    sim::PushKeys({kSpace, kKeyEsc});
  });
  ASSERT_EQ(RunViewer().ending, sim::Ending::kExited);
  EXPECT_EQ(DocBytes()[ColourOffset() + 1], 0x00);
}
#endif  // VIEWER_VERSION == 130

#if VIEWER_VERSION == 130
// When the open, the seek, the write or the close fails the box says so, the
// file keeps its bytes (but for a failed close, after which the write may
// have gone through), its date, time and attributes, and the setting in
// memory stays for another try, which then succeeds.
// The shell put another file at the program's path (echo short> DOC.EXE,
// say): F9 writes nothing into it and says the save failed.
TEST_F(SettingsTest, SaveIntoAReplacedFile) {
  WriteNumbered(4);
  const std::vector<uint8_t> doc = DocBytes();
  std::vector<uint8_t> other_size = doc, moved_settings = doc;
  other_size[2] ^= 1;         // the header states another image size
  moved_settings[0x1E] ^= 1;  // the colours would lie elsewhere in that file
  struct Case {
    const char* name;
    std::vector<uint8_t> replacement;
  } cases[] = {
      {"seven bytes of text", {'s', 'h', 'o', 'r', 't', '\r', '\n'}},
      {"the stub without a payload", testdoc::Stub()},
      {"another image size", other_size},
      {"other settings positions", moved_settings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testdoc::WriteBytes(DocPath(), doc);
    UseMachine(sim::Machine::kVga);
    sim::PlanExec(sim::ExecPlan{0, 0x400, [&] { testdoc::WriteBytes(DocPath(), c.replacement); }});
    Then([&] { sim::PushKeys({kKeyF2, kKeyF7, kKeyF9, kKeyUpperY}); });
    Then([&] {
      EXPECT_EQ(BoxMiddle(), "|    Save failed !    |");
      sim::PushKeys({kSpace, kKeyEsc});
    });
    ASSERT_EQ(RunViewer().ending, sim::Ending::kExited);
    EXPECT_TRUE(DocBytes() == c.replacement);
  }
}
#endif  // VIEWER_VERSION == 130

#if VIEWER_VERSION == 130
TEST_F(SettingsTest, FailedSave) {
  struct Case {
    const char* name;
    std::function<void()> fail, heal;
    bool bytes_kept;
  } cases[] = {
      {"open denied", [] { sim::FailFileOp(kDoc, sim::FileOp::kOpen, 5); },
       [] { sim::FailFileOp(kDoc, sim::FileOp::kOpen, 0); }, true},
      {"seek fails", [] { sim::FailFileOp(kDoc, sim::FileOp::kSeek, 25); },
       [] { sim::FailFileOp(kDoc, sim::FileOp::kSeek, 0); }, true},
      {"write fault", [] { sim::FailFileOp(kDoc, sim::FileOp::kWrite, 29); },
       [] { sim::FailFileOp(kDoc, sim::FileOp::kWrite, 0); }, true},
      {"write-protected disk", [] { sim::WriteProtectDisk(true); },
       [] { sim::WriteProtectDisk(false); }, true},
      {"close fails", [] { sim::FailFileOp(kDoc, sim::FileOp::kClose, 6); },
       [] { sim::FailFileOp(kDoc, sim::FileOp::kClose, 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseMachine(sim::Machine::kVga);
    WriteNumbered(4);
    sim::SetFileAttribute(kDoc, 0x21);
    sim::SetFileStamp(kDoc, kOldStamp);
    const std::vector<uint8_t> before = DocBytes();
    Then([&] {
      c.fail();
      sim::PushKeys({kKeyF7, kKeyF9, kKeyUpperY});
    });
    Then([&] {
      EXPECT_EQ(BoxMiddle(), "|    Save failed !    |");
      c.heal();
      EXPECT_EQ(sim::FileAttribute(kDoc), 0x21);
      EXPECT_EQ(sim::GetFileStamp(kDoc), kOldStamp);
      if (c.bytes_kept) EXPECT_EQ(DocBytes(), before);
      EXPECT_EQ(TextColour, 0x00);
      EXPECT_EQ(FileOpenMode, 0);
      sim::PushKeys({kSpace, kKeyF9, kKeyUpperY});
    });
    Then([&] {
      EXPECT_EQ(BoxMiddle(), "|      Save OK !      |");
      sim::PushKeys({kSpace, kKeyEsc});
    });
    ASSERT_EQ(RunViewer().ending, sim::Ending::kExited);
    EXPECT_EQ(Differences(before, DocBytes()), std::vector<size_t>{ColourOffset() + 1});
    EXPECT_EQ(sim::FileAttribute(kDoc), 0x21);
    EXPECT_EQ(sim::OpenFileCount(), 0);
  }
}
#endif  // VIEWER_VERSION == 130

#if VIEWER_VERSION == 130
// A failure that an earlier operation left pending (here the loader's close,
// which 1.30 does not check) is not charged to the save.
TEST_F(SettingsTest, EarlierFailureDoesNotFailTheSave) {
  WriteNumbered(4);
  sim::FailFileOp(kDoc, sim::FileOp::kClose, 6);
  Then([] {
    sim::FailFileOp(kDoc, sim::FileOp::kClose, 0);
    sim::PushKeys({kKeyF7, kKeyF9, kKeyUpperY});
  });
  Then([] {
    EXPECT_EQ(BoxMiddle(), "|      Save OK !      |");
    sim::PushKeys({kSpace, kKeyEsc});
  });
  ASSERT_EQ(RunViewer().ending, sim::Ending::kExited);
}
#endif  // VIEWER_VERSION == 130

#if VIEWER_VERSION == 130
// N, n and Esc close the box without touching the file; every other key
// word, F1, F2 and F9 and Y or N with another scan code included, is read
// and dropped while the box waits.
TEST_F(SettingsTest, OnlyTheFiveAnswersCloseThePrompt) {
  for (uint16_t answer : {kKeyUpperN, kKeyLowerN, kKeyEsc}) {
    SCOPED_TRACE(answer);
    UseMachine(sim::Machine::kVga);
    WriteNumbered(50);
    sim::SetFileStamp(kDoc, kOldStamp);
    const std::vector<uint8_t> before = DocBytes();
    const int rows = viewtest::Rows();
    Then([] {
      sim::PushKeys({kKeyDown, kKeyF7, kKeyF9, kKeyF1, kKeyF2, kKeyF9, kAltY, kAltN, 0x0059, kSpace,
                     kKeyDown, kKeyF7});
    });
    Then([&] {
      EXPECT_EQ(BoxMiddle(), "|     Save ? (Y/N)    |");
      EXPECT_TRUE(sim::ExecLog().empty());
      EXPECT_EQ(TextColour, 0x00);
      sim::PushKey(answer);
    });
    Then([&] {
      EXPECT_EQ(viewtest::ShownPage(), viewtest::PageFor(rows + 2, 50));
      EXPECT_EQ(PageEnd, rows + 2);
      sim::PushKey(kKeyEsc);
    });
    sim::Outcome out = RunViewer();
    ASSERT_EQ(out.ending, sim::Ending::kExited);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(sim::GetFileStamp(kDoc), kOldStamp);
    EXPECT_EQ(sim::FileAttribute(kDoc), sim::kDefaultAttribute);
  }
}
#endif  // VIEWER_VERSION == 130

}  // namespace
