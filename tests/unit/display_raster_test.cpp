// Framebuffer geometry and the raster operations: row offsets, band clears,
// 1.10's saved areas and scrolls, and the map mask they leave behind.
#include <functional>
#include <string>
#include <vector>

#include "display_fixture.h"

namespace {

using disptest::AdapterCase;
using disptest::Adapters;
using disptest::Capture;
using disptest::DisplayTest;
using disptest::Frame;
using disptest::Paint;
using disptest::Put;

// Full-width bounds of a band: 1.10 pixels with an exclusive right bound,
// 1.30 inclusive byte columns.
constexpr int16_t kFullRight = kVersion == 110 ? 640 : 79;

TEST(RowOffsetTest, LayoutOfEveryAdapter) {
  struct Case {
    int16_t kind, y;
    uint16_t offset;
  } cases[] = {
      {kCga, 0, 0},          {kCga, 1, 8192},    {kCga, 2, 80},         {kCga, 199, 16112},
      {kHercules, 3, 24576}, {kHercules, 4, 80}, {kHercules, 7, 24656}, {kHercules, 407, 32656},
      {kEga, 349, 27920},    {kVga, 479, 38320},
  };
  for (const Case& c : cases) EXPECT_EQ(RowOffset(c.kind, c.y), c.offset) << c.kind << " " << c.y;
}

class RasterTest : public DisplayTest {};

// Five rows across the banks of CGA and Hercules, all 80 bytes, all planes.
TEST_F(RasterTest, FullWidthBandOnEveryAdapter) {
  for (const AdapterCase& a : Adapters()) {
    SCOPED_TRACE(a.name);
    RunOn(a, [&] {
      Paint(0xFF);
      Frame want = Capture();
      for (int y = 5; y <= 9; ++y)
        for (int c = 0; c < 80; ++c) Put(want, c, y, 0);
      ClearPixelRows(0, 5, kFullRight, 9);
      EXPECT_EQ(disptest::Diff(Capture(), want), "");
      if (disptest::PlanarMachine()) EXPECT_EQ(sim::MapMask(), 15);
    });
  }
}

TEST_F(RasterTest, BandBounds) {
  struct Case {
    const char* name;
    int16_t x1, y1, x2, y2;
    int first, end;  // byte columns cleared, rows y1 to y2
  };
  std::vector<Case> cases;
  if constexpr (kVersion == 110) {
    cases = {{"columns 2 to 4", 16, 3, 40, 4, 2, 5},
             {"x1 and x2 in one byte column", 8, 3, 15, 3, 0, 0},
             {"x2 left of x1", 40, 3, 16, 3, 0, 0},
             {"y1 below y2", 0, 4, 640, 3, 0, 0}};
  } else {
    cases = {{"columns 2 to 4", 2, 3, 4, 4, 2, 5},
             {"one column", 7, 3, 7, 3, 7, 8},
             {"c2 left of c1", 4, 3, 2, 3, 0, 0},
             {"y1 below y2", 0, 4, 79, 3, 0, 0}};
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOn(sim::Machine::kEga, kEga, [&] {
      Paint(0xFF);
      Frame want = Capture();
      for (int y = c.y1; y <= c.y2; ++y)
        for (int col = c.first; col < c.end; ++col) Put(want, col, y, 0);
      ClearPixelRows(c.x1, c.y1, c.x2, c.y2);
      EXPECT_EQ(disptest::Diff(Capture(), want), "");
    });
  }
}

// Row y of plane 0 holds y + 3 * column, other planes something else.
void PaintRows() {
  for (uint32_t o = 0; o < 65536; ++o) {
    sim::SetPlaneByte(0, (uint16_t)o, (uint8_t)(o / 80 + 3 * (o % 80)));
    for (int p = 1; p < 4; ++p) sim::SetPlaneByte(p, (uint16_t)o, (uint8_t)(0x40 * p + o));
  }
}

#if VIEWER_VERSION == 110
// EGA/VGA keep one bit a pixel from plane 0 and give it back in the planes
// of the colour; the other planes and the mask come out as they were.
TEST_F(RasterTest, SavedAreaRoundTripPlaneForPlane) {
  RunOn(sim::Machine::kEga, kEga, [&] {
    PaintRows();
    Frame before = Capture();
    FarPtr block = MakeFar(disptest::kBlockSeg, 0);
    SaveArea(16, 2, 40, 4, block);  // byte columns 2 to 4, rows 2 to 4
    EXPECT_EQ(FarPeekWord(block), 23);
    EXPECT_EQ(FarPeekWord(MakeFar(block.seg, 2)), 2);
    for (int y = 2; y <= 4; ++y)
      for (int c = 2; c < 5; ++c)
        EXPECT_EQ(FarPeek(MakeFar(block.seg, (uint16_t)(4 + (y - 2) * 3 + c - 2))),
                  before.planes[0][y * 80 + c]);
    Frame want = before;
    for (int i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c)
        Put(want, 10 + c, 20 + i, before.planes[0][(2 + i) * 80 + 2 + c], 9);
    RestoreArea(80, 20, 9, block);
    EXPECT_EQ(disptest::Diff(Capture(), want), "");
    EXPECT_EQ(sim::MapMask(), 15);

    want = Capture();
    for (int y = 0; y <= 9; ++y)
      for (int c = 0; c < 80; ++c) Put(want, c, y, before.planes[0][y * 80 + c]);
    SaveArea(0, 0, 640, 9, block);
    EXPECT_EQ(FarPeekWord(block), 639);
    ClearPixelRows(0, 0, 640, 9);
    RestoreArea(0, 0, 15, block);
    EXPECT_EQ(disptest::Diff(Capture(), want), "");
  });
}
#endif  // VIEWER_VERSION == 110

#if VIEWER_VERSION == 110
// The interleaved banks: a save starting in each bank and a restore
// starting in another, whole rows and a part of them (byte columns 3 to
// 9), each rectangle crossing from the last bank back to bank 0.
TEST_F(RasterTest, SavedAreaOnInterleavedAdapters) {
  for (const AdapterCase& a : {Adapters()[0], Adapters()[3]}) {
    for (int16_t top = 0; top < 4; ++top) {
      for (bool whole : {true, false}) {
        SCOPED_TRACE(std::string(a.name) + " from row " + std::to_string(top) +
                     (whole ? " whole rows" : " columns 3 to 9"));
        RunOn(a, [&] {
          for (int y = 0; y < 16; ++y)
            for (int c = 0; c < 80; ++c)
              sim::PokeByte(disptest::WindowBase() + disptest::ModelRowOffset(a.kind, y) + c,
                            (uint8_t)(16 * y + c));
          Frame want = Capture();
          const int16_t x1 = whole ? 0 : 24, x2 = whole ? 640 : 80, to = (int16_t)(top + 5);
          FarPtr block = MakeFar(disptest::kBlockSeg, 0);
          SaveArea(x1, top, x2, (int16_t)(top + 5), block);  // six rows
          for (int i = 0; i <= 5; ++i)
            for (int c = x1 / 8; c < x2 / 8; ++c) {
              EXPECT_EQ(FarPeek(MakeFar(block.seg, (uint16_t)(4 + i * (x2 - x1) / 8 + c - x1 / 8))),
                        (uint8_t)(16 * (top + i) + c));
              Put(want, c, to + i, (uint8_t)(16 * (top + i) + c));
            }
          RestoreArea(x1, to, 15, block);
          EXPECT_EQ(disptest::Diff(Capture(), want), "");
        });
      }
    }
  }
}
#endif  // VIEWER_VERSION == 110

#if VIEWER_VERSION == 110
TEST_F(RasterTest, RestoreOfEmptyAreas) {
  struct Case {
    const char* name;
    int16_t width_code, height_code;
    int bytes, rows;
  } cases[] = {
      {"width code 0", 0, 3, 0, 0},
      {"negative width code", -1, 3, 0, 0},
      {"negative height code", 7, -1, 0, 0},
      {"one byte", 7, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOn(sim::Machine::kVga, kVga, [&] {
      FarPtr block = MakeFar(disptest::kBlockSeg, 0);
      FarPokeWord(block, (uint16_t)c.width_code);
      FarPokeWord(MakeFar(block.seg, 2), (uint16_t)c.height_code);
      for (uint16_t i = 0; i < 64; ++i) FarPoke(MakeFar(block.seg, (uint16_t)(4 + i)), 0xAB);
      Frame want = Capture();
      for (int y = 0; y < c.rows; ++y)
        for (int x = 0; x < c.bytes; ++x) Put(want, 5 + x, 7 + y, 0xAB);
      RestoreArea(40, 7, 15, block);
      EXPECT_EQ(disptest::Diff(Capture(), want), "");
    });
  }
}
#endif  // VIEWER_VERSION == 110

// Each pixel row holds its own number (plane 0); every other plane differs.
void NumberRows(int16_t kind, int rows) {
  for (int y = 0; y < rows; ++y)
    for (int c = 0; c < 80; ++c) {
      uint32_t o = disptest::ModelRowOffset(kind, y) + c;
      if (disptest::PlanarMachine()) {
        for (int p = 0; p < 4; ++p) sim::SetPlaneByte(p, (uint16_t)o, (uint8_t)(y + 0x55 * p));
      } else {
        sim::PokeByte(disptest::WindowBase() + o, (uint8_t)y);
      }
    }
}

// The text area moves by 15 pixel rows; on EGA/VGA plane 0 reaches every
// plane. 1.10's scrolls clear the exposed text row (after a scroll up also
// the one pixel row below the page); 1.30's move leaves it as it was, and
// sets the map mask itself. The status line is not touched.
TEST_F(RasterTest, ScrollsOnEveryAdapter) {
  for (bool up : {true, false}) {
    for (const AdapterCase& a : Adapters()) {
      SCOPED_TRACE(std::string(a.name) + (up ? " up" : " down"));
      RunOn(a, [&] {
        // The text area and the 16 rows below it: on 1.30's Hercules screen
        // the last row (408) would spill into the next bank.
        int n = RowsPerPage();
        NumberRows(a.kind, 15 * n + 16);
        Frame want = Capture();
        for (int y = 0; y <= 15 * n; ++y) {
          int from = up ? y + 15 : y - 15;
          bool exposed = up ? y >= 15 * (n - 1) : y < 15;
          if (!up && y == 15 * n) break;
          if (exposed && kVersion != 110) continue;
          for (int c = 0; c < 80; ++c) Put(want, c, y, exposed ? 0 : (uint8_t)from);
        }
        if constexpr (kVersion == 110) {
          up ? ScrollTextUp() : ScrollTextDown();
        } else {
          SetMapMask(9);  // as a line in colour 9 left it
          MoveTextRows(up);
        }
        EXPECT_EQ(disptest::Diff(Capture(), want), "");
        if (disptest::PlanarMachine()) EXPECT_EQ(sim::MapMask(), 15);
      });
    }
  }
}

#if VIEWER_VERSION == 110
// One text row a page (a bottom of 30): nothing moves.
TEST_F(RasterTest, ScrollsWithOneTextRow) {
  for (const AdapterCase& a : {Adapters()[1], Adapters()[3]}) {
    for (bool up : {true, false}) {
      SCOPED_TRACE(std::string(a.name) + (up ? " up" : " down"));
      RunOn(a, [&] {
        Screen.bottom = 30;
        ASSERT_EQ(RowsPerPage(), 1);
        NumberRows(a.kind, 40);
        Frame want = Capture();
        for (int y = 0; y <= (up ? 15 : 14); ++y)
          for (int c = 0; c < 80; ++c) Put(want, c, y, 0);
        up ? ScrollTextUp() : ScrollTextDown();
        EXPECT_EQ(disptest::Diff(Capture(), want), "");
      });
    }
  }
}
#endif  // VIEWER_VERSION == 110

// 1.10 keeps the mask at 15 between operations; 1.30's band clear sets 15
// whatever the last writer left.
TEST_F(RasterTest, MapMaskAfterEveryOperation) {
  struct Op {
    const char* name;
    std::function<void()> run;
  };
  FarPtr block = MakeFar(disptest::kBlockSeg, 0);
  std::vector<Op> ops = {{"ClearPixelRows", [] { ClearPixelRows(0, 0, kFullRight, 20); }}};
  if constexpr (kVersion == 110) {
    ops.push_back({"SaveArea", [=] { SaveArea(0, 0, 640, 20, block); }});
    ops.push_back({"RestoreArea in colour 9", [=] {
                     SaveArea(0, 0, 640, 20, block);
                     RestoreArea(0, 30, 9, block);
                   }});
    ops.push_back({"ScrollTextUp", [] { ScrollTextUp(); }});
    ops.push_back({"ScrollTextDown", [] { ScrollTextDown(); }});
  }
  for (const Op& op : ops) {
    SCOPED_TRACE(op.name);
    RunOn(sim::Machine::kVga, kVga, [&] {
      SetMapMask(kVersion == 110 ? 15 : 9);  // 1.30: as a line in colour 9 left it
      op.run();
      EXPECT_EQ(sim::MapMask(), 15);
    });
  }
}

}  // namespace
