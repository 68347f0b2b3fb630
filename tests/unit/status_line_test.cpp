// The status line: its ground on every adapter, the label and path cut at
// column 80, and the number field rewritten in place.
#include <string>
#include <vector>

#include "display_fixture.h"
#include "viewer/viewer.h"

namespace {

using disptest::AdapterCase;
using disptest::Adapters;
using disptest::Capture;
using disptest::DisplayTest;
using disptest::Frame;
using disptest::Put;
using disptest::PutText;

const std::string kLabel = kVersion == 110 ? "Line:[    ]   [F1]: Help   Filename: "
                                           : "Rows:[    ]  [F1]: Help  Filename: ";
constexpr uint8_t kLabelColour = 12, kNumberColour = 9;

class StatusLineTest : public DisplayTest {
 protected:
  // The screen after DrawStatusLine on a fresh mode: the ground, then the
  // text in colour 12 (EGA/VGA: planes 2 and 3 over the ground in plane 1).
  static Frame StatusFrame(const Frame& fresh, int16_t bottom, const std::string& text) {
    Frame want = fresh;
    if (disptest::PlanarMachine()) {
      for (int y = bottom - 16; y < bottom; ++y)
        for (int c = 0; c < 80; ++c) Put(want, c, y, 0xFF, 2);
    } else {
      for (int c = 0; c < 80; ++c) Put(want, c, bottom - 16, 0x55);
    }
    PutText(want, bottom - 15, 0, text, kLabelColour);
    return want;
  }
};

TEST_F(StatusLineTest, GroundAndTextOnEveryAdapter) {
  for (const AdapterCase& a : Adapters()) {
    SCOPED_TRACE(a.name);
    RunOn(a, [&] {
      Frame want = StatusFrame(Capture(), a.bottom, kLabel + "C:\\DOC.EXE");
      DrawStatusLine();
      EXPECT_EQ(disptest::Diff(Capture(), want), "");
    });
  }
}

// Only the first 80 characters of label and path reach the row: 43 of the
// path in 1.10, 45 in 1.30. Without a path the label stands alone.
TEST_F(StatusLineTest, PathCutAtTheEndOfTheRow) {
  const std::string long_path = "C:\\" + std::string(50, 'D') + "\\DOC.EXE";
  for (const std::string& path : {long_path, std::string()}) {
    SCOPED_TRACE(path);
    prepare_ = [&] {
      sim::Program().program_path = path;
      sim::Program().dos2_environment = path.empty();
    };
    RunOn(sim::Machine::kVga, kVga, [&] {
      Frame want = StatusFrame(Capture(), 479, kLabel + path);
      DrawStatusLine();
      EXPECT_EQ(disptest::Diff(Capture(), want), "");
    });
    EXPECT_EQ((kLabel + path).substr(0, 80).size() - kLabel.size(),
              path.empty() ? 0u : (kVersion == 110 ? 43u : 45u));
  }
}

// Four cells from column 6 in colour 9 (EGA/VGA: planes 0 and 3; the
// label's blanks stay in plane 2, the ground in plane 1).
TEST_F(StatusLineTest, NumberField) {
  struct Case {
    std::vector<int16_t> numbers;  // drawn in this order
    std::string field;
  } cases[] = {
      {{0}, "   0"},
      {{2499}, "2499"},
      {{1234, 12}, "  12"},
      {{6999}, "6999"},
  };
  for (const AdapterCase& a : {Adapters()[0], Adapters()[1], Adapters()[3]}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(a.name) + " " + c.field);
      RunOn(a, [&] {
        DrawStatusLine();
        Frame want = Capture();
        PutText(want, a.bottom - 15, 6, c.field, kNumberColour);
        for (int16_t n : c.numbers) DrawStatusNumber(n);
        EXPECT_EQ(disptest::Diff(Capture(), want), "");
        if (disptest::PlanarMachine()) EXPECT_EQ(sim::MapMask(), kVersion == 110 ? 15 : 9);
      });
    }
  }
}

}  // namespace
