// cell_font_test.cpp — bitmaps from the default fonts, checked against
// FreeType's own rendering of the same glyphs, and what cannot be drawn;
// the installed fonts doctext compares documents drawn elsewhere with.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "glyphs/cell_font.h"
#include "glyphs/font_choice.h"
#include "glyphs/font_finder.h"
#include "makedoc/diagnostics.h"
#include "makedoc/options.h"

namespace {

using glyphs::CellFont;
using glyphs::RenderStatus;

const std::u32string kWideReference = U"\u56D7\u4E2D\uFF0C\u3002\uFF08\uFF09\u300C\u300D\u3001";

std::u32string Ascii() {
  std::u32string s;
  for (char32_t c = 0x21; c <= 0x7E; ++c) s.push_back(c);
  return s;
}

// The glyph as FreeType renders it, put into a cell by hand: bitmap row r
// at cell row r + top_row - bitmap_top, column c at c + left_col + bitmap_left.
std::vector<uint8_t> FreeTypeCell(const std::string& path, int size, char32_t c, int width,
                                  int top_row, int left_col) {
  FT_Library lib;
  FT_Face face;
  EXPECT_EQ(FT_Init_FreeType(&lib), 0);
  EXPECT_EQ(FT_New_Face(lib, path.c_str(), 0, &face), 0);
  EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, size), 0);
  EXPECT_EQ(FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
  const FT_Bitmap& bm = face->glyph->bitmap;
  EXPECT_EQ(bm.pixel_mode, FT_PIXEL_MODE_MONO);
  std::vector<uint8_t> cell(15 * (width / 8), 0);
  for (int r = 0; r < static_cast<int>(bm.rows); ++r) {
    for (int col = 0; col < static_cast<int>(bm.width); ++col) {
      if (!((bm.buffer[r * bm.pitch + col / 8] >> (7 - col % 8)) & 1)) continue;
      int y = r + top_row - face->glyph->bitmap_top, x = col + left_col + face->glyph->bitmap_left;
      if (y >= 0 && y < 15 && x >= 0 && x < width) cell[y * (width / 8) + x / 8] |= 0x80 >> (x % 8);
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return cell;
}

std::vector<uint8_t> Rendered(const CellFont& font, char32_t c) {
  std::vector<uint8_t> rows;
  EXPECT_EQ(font.Render(c, &rows), RenderStatus::kOk);
  return rows;
}

int InkedRows(const std::vector<uint8_t>& cell, int row_bytes) {
  int rows = 0;
  for (int r = 0; r < 15; ++r) {
    bool ink = false;
    for (int b = 0; b < row_bytes; ++b) ink |= cell[r * row_bytes + b] != 0;
    rows += ink;
  }
  return rows;
}

// WenQuanYi's 15-pixel ideographs are 14 rows tall, 13 above the baseline;
// its fullwidth parentheses reach 2 below. So the cell's top lies 13 rows
// above the baseline, and the 15-pixel advance is centred in 16 columns.
TEST(CellFont, DrawsDefaultCjkGlyphsAsFreeTypeDoes) {
  std::string path = glyphs::DefaultCjkFont();
  CellFont font(path, 15, 16, kWideReference);
  EXPECT_EQ(font.BandTop(), 13);
  EXPECT_EQ(font.CutRows(), 0);
  for (char32_t c : {U'中', U'國', U'，', U'」', U'Ａ'}) {
    std::vector<uint8_t> ours = Rendered(font, c);
    ASSERT_EQ(ours.size(), 30u);
    EXPECT_EQ(ours, FreeTypeCell(path, 15, c, 16, 13, 1)) << std::hex << static_cast<unsigned>(c);
  }
  std::vector<uint8_t> paren = Rendered(font, U'（');
  EXPECT_NE(paren[28] | paren[29], 0) << "the parenthesis's foot is cut";
}

// Unifont's 16 rows: ASCII fits into the lower 15, so only the top row of
// full-height glyphs is cut; box drawing still spans every row of the cell.
TEST(CellFont, DrawsDefaultNarrowGlyphsAsFreeTypeDoes) {
  std::string path = glyphs::DefaultNarrowFont();
  CellFont font(path, 16, 8, Ascii());
  EXPECT_EQ(font.BandTop(), 13);
  for (char32_t c : {U'A', U'g', U'|', U'─', U'┼', U'↑', U'°'}) {
    std::vector<uint8_t> ours = Rendered(font, c);
    ASSERT_EQ(ours.size(), 15u);
    EXPECT_EQ(ours, FreeTypeCell(path, 16, c, 8, 13, 0)) << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_EQ(InkedRows(Rendered(font, U'│'), 1), 15);
  EXPECT_NE(Rendered(font, U'g')[14], 0) << "the descender is cut";
}

// The longest run of ink in row r.
int LongestRun(const std::vector<uint8_t>& cell, int r) {
  int best = 0, run = 0;
  for (int x = 0; x < 16; ++x) {
    run = (cell[r * 2 + x / 8] >> (7 - x % 8)) & 1 ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

// WenQuanYi Zen Hei's instructions leave dropout control off: drawn so, a
// stroke thinner than a pixel between pixel centres vanished (the bar of
// 艹 in 茶, the left of 。). Each keeps its stroke now.
TEST(CellFont, KeepsStrokesThinnerThanAPixel) {
  CellFont font("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc", 16, 16, kWideReference);
  std::vector<uint8_t> tea = Rendered(font, U'茶');
  int bar = 0;
  for (int r = 0; r < 4; ++r) bar = std::max(bar, LongestRun(tea, r));
  EXPECT_GE(bar, 12) << "the bar of the grass radical is lost";
  std::vector<uint8_t> stop = Rendered(font, U'。');
  for (int r = 0; r < 15; ++r) {
    int ink = __builtin_popcount(stop[r * 2]) + __builtin_popcount(stop[r * 2 + 1]);
    EXPECT_NE(ink, 1) << "row " << r << " of the ring has one side only";
  }
}

// The fonts documents drawn elsewhere are compared with: every weight of
// text (AR PL UMing is light, WenQuanYi Zen Hei medium), no bold, and of a
// collection the faces for the national forms, not the monospaced ones.
TEST(ChineseFonts, TheFacesOfTextInEveryWeightOfText) {
  std::set<std::string> faces;
  for (const glyphs::ChineseFont& f : glyphs::ChineseFonts())
    faces.insert(f.family + " " + std::to_string(f.face));
  for (const char* face : {"AR PL UMing CN 0", "AR PL UMing TW 2", "WenQuanYi Zen Hei 0",
                           "Noto Sans CJK JP 0", "Noto Sans CJK SC 2", "Noto Sans CJK TC 3"})
    EXPECT_EQ(faces.count(face), 1u) << face;
  for (const std::string& face : faces) {
    EXPECT_EQ(face.find("Mono"), std::string::npos) << face;
    EXPECT_EQ(face.find(" KR "), std::string::npos) << face;
  }
  for (const glyphs::ChineseFont& f : glyphs::ChineseFonts())
    EXPECT_EQ(f.path.find("Bold"), std::string::npos) << f.path;
}

TEST(CellFont, ReportsWhatItCannotDraw) {
  CellFont wide(glyphs::DefaultCjkFont(), 15, 16, kWideReference);
  CellFont narrow(glyphs::DefaultNarrowFont(), 16, 8, Ascii());
  struct Case {
    const CellFont& font;
    char32_t c;
    RenderStatus status;
  } cases[] = {
      {wide, 0x20000, RenderStatus::kMissing},  // beyond the font's repertoire
      {wide, U'가', RenderStatus::kMissing},
      {narrow, 0x219C, RenderStatus::kTooWide},  // Unifont draws it 16 pixels wide
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> rows;
    EXPECT_EQ(c.font.Render(c.c, &rows), c.status) << std::hex << static_cast<unsigned>(c.c);
  }
}

// A combining mark has no advance of its own; alone in a cell it is centred
// by its ink rather than drawn mostly outside the cell.
TEST(CellFont, CentresAMarkWithoutAdvance) {
  CellFont narrow(glyphs::DefaultNarrowFont(), 16, 8, Ascii());
  uint8_t ink = 0;
  for (uint8_t row : Rendered(narrow, 0x0308)) ink |= row;  // the diaeresis, 6 pixels wide
  EXPECT_EQ(ink, 0x66);                                     // its two dots in columns 1-2 and 5-6
}

TEST(CellFont, RefusesASizeTheBitmapFontLacks) {
  try {
    CellFont font(glyphs::DefaultCjkFont(), 16, 16, kWideReference);
    FAIL();
  } catch (const makedoc::ToolError& e) {
    EXPECT_NE(std::string(e.what()).find("(it has 15 px)"), std::string::npos) << e.what();
  }
  EXPECT_THROW(CellFont("/nonexistent.ttf", 15, 16, kWideReference), makedoc::ToolError);
}

}  // namespace
