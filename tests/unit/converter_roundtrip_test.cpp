// Round trips: small UTF-8 texts converted by makedoc's library behind the
// real stub of the version under test, then read by the real loader and
// drawn by the real viewer on the simulated PC. What the converter writes
// must be what the viewer shows: its lines, its glyph numbering, its cells.
#include <sstream>
#include <string>
#include <vector>

#include "document_fixture.h"
#include "makedoc/makedoc.h"
#include "makedoc/options.h"
#include "payload/payload.h"
#include "viewer_fixture.h"

namespace {

using testdoc::IndexedLine;

constexpr size_t kGlyphsAt = kFontBytes + 2;  // payload offset of glyph 0

// The lines in the version's form: CR LF between them and a final CR in
// 1.10, a NUL behind every line in 1.30.
std::string VersionText(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (kVersion == 110 && i > 0) text += '\n';
    text += lines[i];
    text += kVersion == 110 ? '\r' : '\0';
  }
  return text;
}

std::vector<uint8_t> PeekBytes(uint32_t linear, size_t n) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < n; ++i) bytes.push_back(sim::PeekByte(linear + (uint32_t)i));
  return bytes;
}

bool Blank(const std::vector<uint8_t>& bytes) { return viewtest::AllZero(bytes); }

class ConverterRoundTrip : public testdoc::DocumentTest {
 protected:
  // Converts `utf8` into DOC.EXE as the makedoc program would, with the
  // build's stub of this version, and gets the PC ready to run it.
  void Convert(const std::string& utf8) {
    std::filesystem::path input = folder_ / "in.txt";
    testdoc::WriteBytes(input, std::vector<uint8_t>(utf8.begin(), utf8.end()));
    std::ostringstream warnings;
    makedoc::ConvertDocument(
        makedoc::ParseOptions({input.string(), "-o", DocPath().string(), "--stub",
                               std::to_string(kVersion), "--stub-file", DOS_STUB_PATH}),
        warnings);
    EXPECT_EQ(warnings.str(), "");
    file_ = testdoc::ReadBytes(DocPath());
    ASSERT_TRUE(sim::LoadImageFacts(DocPath().string()));
  }

  void Load() {
    sim::Outcome out = sim::Run([] {
      StartRuntime();
      LoadPayload();
    });
    ASSERT_EQ(out.ending, sim::Ending::kReturned) << out.stdout_text;
  }

  // What the converter wrote: glyph i and the font cell of byte b.
  std::vector<uint8_t> WrittenGlyph(int i) const {
    auto at = file_.begin() + (ptrdiff_t)(testdoc::Stub().size() + kGlyphsAt + kGlyphBytes * i);
    return std::vector<uint8_t>(at, at + kGlyphBytes);
  }
  std::vector<uint8_t> WrittenCell(uint8_t b) const {
    auto at = file_.begin() + (ptrdiff_t)(testdoc::Stub().size() + kCellRows * b);
    return std::vector<uint8_t>(at, at + kCellRows);
  }
  // What the loader holds.
  static std::vector<uint8_t> LoadedGlyph(int i) {
    return PeekBytes(Linear(GlyphTable) + kGlyphBytes * i, kGlyphBytes);
  }
  static std::vector<uint8_t> LoadedCell(uint8_t b) {
    return PeekBytes(Linear(FontBlock) + kCellRows * b, kCellRows);
  }
  size_t TextBytes() const {
    return file_.size() - testdoc::Stub().size() - kGlyphsAt - kGlyphBytes * GlyphCount;
  }

  std::vector<uint8_t> file_;
};

TEST_F(ConverterRoundTrip, LinesReachTheIndexInTheVersionsForm) {
  // 81 distinct ideographs, 27 to a line: codes A1 A1 to A1 F0, then A2 A1.
  std::string ideographs;
  std::vector<std::string> codes(3);
  for (int i = 0; i < 81; ++i) {
    ideographs += makedoc::EncodeUtf8((char32_t)(0x4E00 + i));
    if (i % 27 == 26) ideographs += '\n';
    codes[i / 27] += (char)(0xA1 + i / 80);
    codes[i / 27] += (char)(0xA1 + i % 80);
  }
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> lines;  // as the index gives them
  } cases[] = {
      {"LF, CR LF and CR, no end after the last", "ab\ncd\r\nef\rgh", {"ab", "cd", "ef", "gh"}},
      {"a final line end opens no further line", "ab\n\n", {"ab", ""}},
      {"empty first line, CR CR is two ends", "\nx\r\ry\r\n", {"", "x", "", "y"}},
      {"tabs stay tabs", "a\tb\t\tc\n\tx\n", {"a\tb\t\tc", "\tx"}},
      {"ideographs numbered by first appearance",
       "乙甲\n甲丙乙\n",
       {"\xA1\xA1\xA1\xA2", "\xA1\xA2\xA1\xA3\xA1\xA1"}},
      {"glyph 80 takes the next lead byte", ideographs, codes},
      {"narrow characters beyond ASCII take the free cells in turn", "°é°x\n", {"\x7F\x80\x7Fx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Convert(c.input);
    Load();
    ASSERT_EQ(LineCount, c.lines.size());
    for (uint16_t k = 1; k <= LineCount; ++k) EXPECT_EQ(IndexedLine(k), c.lines[k - 1]) << k;
    std::string expected = VersionText(c.lines);
    std::vector<uint8_t> text = PeekBytes(Linear(LineIndex[1]), TextBytes());
    EXPECT_EQ(std::string(text.begin(), text.end()), expected) << "the whole text";
  }
}

// Each bitmap belongs to its character, whatever number the character gets:
// the same characters met in another order get other codes and cells but
// the same bitmaps. And what the loader holds is what the converter wrote.
TEST_F(ConverterRoundTrip, BitmapsFollowTheirCharacters) {
  const std::vector<std::string> wide = {"乙", "甲", "丙"};
  const std::vector<std::string> narrow = {"°", "é"};
  struct Order {
    std::string text;
    std::vector<int> glyph_of;     // glyph index of wide[i]
    std::vector<uint8_t> cell_of;  // byte value of narrow[i]
  } orders[] = {
      {"乙甲°\n甲丙é乙\n", {0, 1, 2}, {0x7F, 0x80}},
      {"é丙x乙\n°甲\n", {1, 2, 0}, {0x80, 0x7F}},
  };
  std::vector<std::vector<uint8_t>> first_glyphs, first_cells;
  for (const Order& o : orders) {
    SCOPED_TRACE(o.text);
    Convert(o.text);
    Load();
    ASSERT_EQ(GlyphCount, wide.size());
    std::vector<std::vector<uint8_t>> glyphs, cells;
    for (size_t i = 0; i < wide.size(); ++i) {
      glyphs.push_back(LoadedGlyph(o.glyph_of[i]));
      EXPECT_EQ(glyphs.back(), WrittenGlyph(o.glyph_of[i])) << wide[i];
      EXPECT_FALSE(Blank(glyphs.back())) << wide[i];
    }
    for (size_t i = 0; i < narrow.size(); ++i) {
      cells.push_back(LoadedCell(o.cell_of[i]));
      EXPECT_EQ(cells.back(), WrittenCell(o.cell_of[i])) << narrow[i];
      EXPECT_FALSE(Blank(cells.back())) << narrow[i];
    }
    EXPECT_NE(glyphs[0], glyphs[1]);
    EXPECT_NE(glyphs[1], glyphs[2]);
    EXPECT_NE(cells[0], cells[1]);
    EXPECT_TRUE(Blank(LoadedCell(0x81))) << "a cell no character got";
    if (first_glyphs.empty()) {
      first_glyphs = glyphs;
      first_cells = cells;
    } else {
      EXPECT_EQ(glyphs, first_glyphs);
      EXPECT_EQ(cells, first_cells);
    }
  }
}

// The whole viewer on VGA shows the first page of the converted document:
// each cell holds the converter's bitmap in every plane (text colour 15).
TEST_F(ConverterRoundTrip, TheViewerDrawsTheConvertedBitmaps) {
  Convert("中A°\tx\n文中\n");
  sim::Outcome out = sim::Run([] { RunProgram(); });
  ASSERT_EQ(out.ending, sim::Ending::kWaitingForKey) << out.stdout_text;
  struct Cell {
    int row, col;
    std::vector<uint8_t> bitmap;  // 15 bytes, or 30 for a glyph (left, right per row)
  };
  const std::vector<uint8_t> blank(kCellRows, 0);
  std::vector<Cell> cells = {
      {0, 0, WrittenGlyph(0)},
      {0, 2, WrittenCell('A')},
      {0, 3, WrittenCell(0x7F)},
      {0, 4, blank},
      {0, 7, blank},
      {0, 8, WrittenCell('x')},
      {1, 0, WrittenGlyph(1)},
      {1, 2, WrittenGlyph(0)},
  };
  for (const Cell& c : cells) {
    int width = (int)c.bitmap.size() / kCellRows;
    for (int p = 0; p < 4; ++p) {
      std::vector<uint8_t> shown;
      for (int r = 0; r < kCellRows; ++r)
        for (int h = 0; h < width; ++h)
          shown.push_back(viewtest::ScreenByte(c.col + h, 15 * c.row + r, p));
      EXPECT_EQ(shown, c.bitmap) << "row " << c.row << " column " << c.col << " plane " << p;
    }
  }
  EXPECT_FALSE(Blank(WrittenGlyph(0)));
  EXPECT_FALSE(Blank(WrittenCell(0x7F)));
}

}  // namespace
