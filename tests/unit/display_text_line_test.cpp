// The glyph line renderer: what a line's bytes become in the cells of one
// text row, the cell writers of every adapter, and the choices that keep
// drawing inside the font, the glyph table and the row.
#include <string>
#include <vector>

#include "display_fixture.h"

namespace {

using disptest::Adapters;
using disptest::Capture;
using disptest::DisplayTest;
using disptest::Frame;
using disptest::Paint;
using disptest::PlaceLine;
using disptest::PutRow;
using disptest::Repeat;

constexpr uint8_t kSentinel = 0x77;  // what the framebuffer held before the line
constexpr int16_t kTop = 30;         // top pixel row of the drawn line

// The first argument of DrawTextLine for cell column c: pixels in 1.10.
int16_t At(int c) { return (int16_t)(kVersion == 110 ? 8 * c : c); }

struct LineCase {
  const char* name;
  int column;  // first cell
  uint8_t colour;
  std::string bytes;   // the line as the text holds it, with what follows it
  std::string layout;  // the cells from column 0, see PutRow; the rest stays
};

class TextLineTest : public DisplayTest {
 protected:
  // Draws each case on EGA over a painted screen and compares every plane.
  void Check(const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases) {
      SCOPED_TRACE(c.name);
      RunOn(sim::Machine::kEga, kEga, [&] {
        Paint(kSentinel);
        Frame want = Capture();
        PutRow(want, kTop, c.layout, c.colour);
        DrawTextLine(At(c.column), kTop, c.colour, PlaceLine(c.bytes));
        EXPECT_EQ(disptest::Diff(Capture(), want), "");
      });
    }
  }
};

const std::string kX80 = Repeat('x', 80);

#if VIEWER_VERSION == 110
TEST_F(TextLineTest, Lines110) {
  Check({
      {"ends at its CR; the LF and the next line are not drawn", 0, 15, "AB\r\nCD\r", "AB"},
      {"a NUL is its font cell", 0, 15, std::string("\0A\r", 3), "_A"},
      {"only the first 80 bytes of a longer line", 0, 15, Repeat('x', 100) + "\r", kX80},
      {"TAB at column 3: next cell 8, cells between untouched", 0, 15, "abc\tX\r", "abc.....X"},
      {"TAB at column 8: next cell 16", 0, 15, "abcdefgh\tX\r", "abcdefgh........X"},
      {"glyph codes", 0, 15, "\xA1\xA1\xA1\xA2\r", "<>()"},
      {"A1 41 is one code; without a bitmap, a box", 0, 15,
       "\xA1\x41"
       "B\r",
       "[]B"},
      {"a code at the glyph count is a box", 0, 15, "\xA1\xA3\r", "[]"},
      {"lead byte before the CR: its own font cell", 0, 15, "x\xA1\r", "x\xA1"},
      {"lead byte at position 79: its own font cell", 0, 15, Repeat('x', 79) + "\xA1\xA2\r",
       Repeat('x', 79) + "\xA1"},
      {"double glyph starting in column 79: not drawn", 77, 15, "ab\xA1\xA1\r",
       Repeat('.', 77) + "ab."},
      {"cells past column 79 are dropped", 75, 15, "abcdefgh\r", Repeat('.', 75) + "abcde"},
      {"TABs carry the column to 80: nothing more", 0, 15, Repeat('\t', 10) + "X\r", ""},
      {"colour 9 writes planes 0 and 3", 2, 9, "AB\r", "..AB"},
  });
}
#endif  // VIEWER_VERSION == 110

#if VIEWER_VERSION == 130
TEST_F(TextLineTest, Lines130) {
  const std::string blank_rest = Repeat('_', 80);
  Check({
      {"ends at its NUL", 0, 9, std::string("AB\0CD\0", 6), "AB"},
      {"a CR is its font cell", 0, 9, std::string("\rA\0", 3), "\rA"},
      {"only the first 80 bytes of a longer line", 0, 9, Repeat('x', 100), kX80},
      {"from column 6, at most 74 columns", 6, 9, Repeat('x', 100),
       Repeat('.', 6) + Repeat('x', 74)},
      {"TAB at column 3 draws 5 blank cells", 0, 9, std::string("abc\tX\0", 6), "abc_____X"},
      {"TAB at column 8 draws 8 blank cells", 0, 9, std::string("abcdefgh\tX\0", 11),
       "abcdefgh________X"},
      {"glyph codes", 0, 9, std::string("\xA1\xA1\xA1\xA2\0", 5), "<>()"},
      {"A1 41: the cell of A1, then A", 0, 9, std::string("\xA1\x41\0", 3),
       "\xA1"
       "A"},
      {"a code at the glyph count is a box", 0, 9, std::string("\xA1\xA3\0", 3), "[]"},
      {"lead byte at position 79: its partner was not copied", 0, 9, Repeat('x', 79) + "\xA1\xA2",
       Repeat('x', 79) + "\xA1"},
      {"double glyph starting in column 79: not drawn", 77, 9, std::string("ab\xA1\xA1\0", 5),
       Repeat('.', 77) + "ab."},
      {"colour 15 blanks the rest of the row", 77, 15, std::string("ab\xA1\xA1\0", 5),
       Repeat('.', 77) + "ab_"},
      {"colour 15 after a TAB line", 0, 15, std::string("abc\tX\0", 6),
       "abc_____X" + Repeat('_', 71)},
      {"empty line in colour 15: 80 blank cells", 0, 15, std::string(1, '\0'), blank_rest},
      {"empty line in colour 9: nothing", 0, 9, std::string(1, '\0'), ""},
  });
}
#endif  // VIEWER_VERSION == 130

// Each adapter's writers, single, double and box, from a pixel row whose
// cells cross from the last bank to the first (CGA 2k+1, Hercules 4k+3).
TEST_F(TextLineTest, CellWritersOfEveryAdapter) {
  const std::string line =
      "A\xA1\xA2"
      "B\xA1\xB0" +
      disptest::kEnd;
  for (const disptest::AdapterCase& a : Adapters()) {
    SCOPED_TRACE(a.name);
    RunOn(a, [&] {
      Paint(kSentinel);
      Frame want = Capture();
      PutRow(want, 3, ".A()B[]", 9);
      DrawTextLine(At(1), 3, 9, PlaceLine(line));
      EXPECT_EQ(disptest::Diff(Capture(), want), "");
    });
  }
}

// On CGA and Hercules the colour does not change the pixels.
TEST_F(TextLineTest, ColourZeroDrawsOnTwoLevelAdapters) {
  for (const disptest::AdapterCase& a : {Adapters()[0], Adapters()[3]}) {
    SCOPED_TRACE(a.name);
    RunOn(a, [&] {
      Frame want = Capture();
      PutRow(want, 0, "AB");
      DrawTextLine(0, 0, 0, PlaceLine("AB" + disptest::kEnd));
      EXPECT_EQ(disptest::Diff(Capture(), want), "");
    });
  }
}

TEST_F(TextLineTest, NoGlyphsLoadedDrawsBoxes) {
  RunOn(
      sim::Machine::kVga, kVga,
      [&] {
        Frame want = Capture();
        PutRow(want, 0, "[]a");
        DrawTextLine(0, 0, 15,
                     PlaceLine("\xA1\xA1"
                               "a" +
                               disptest::kEnd));
        EXPECT_EQ(disptest::Diff(Capture(), want), "");
      },
      true, 0);
}

// Near texts follow the same rules; 80 characters without a line end fill
// the row and no more is read.
TEST_F(TextLineTest, NearTexts) {
  RunOn(sim::Machine::kEga, kEga, [&] {
    Paint(kSentinel);
    Frame want = Capture();
    PutRow(want, 0, "Hi", 9);
    PutRow(want, 15, kX80, 9);
    std::string hi = "Hi" + disptest::kEnd + "there";
    std::vector<char> long_text(80, 'x');  // no line end, no NUL
    DrawNearText(0, 0, 9, hi.c_str());
    DrawNearText(0, 15, 9, long_text.data());
    EXPECT_EQ(disptest::Diff(Capture(), want), "");
  });
}

// 1.10 puts the mask back to 15; 1.30 leaves the line's colour.
TEST_F(TextLineTest, MapMaskAfterALine) {
  RunOn(sim::Machine::kVga, kVga, [&] {
    DrawTextLine(0, 0, 12, PlaceLine("A" + disptest::kEnd));
    EXPECT_EQ(sim::MapMask(), kVersion == 110 ? 15 : 12);
  });
}

}  // namespace
