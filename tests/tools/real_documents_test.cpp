// real_documents_test.cpp — the documents people have: double-byte texts
// whose widths come from their bytes, control characters of terminal and
// DOS files, texts too long for one executable, fonts found on the system,
// preset colours, and the standard streams.
#include <gtest/gtest.h>

#include <sstream>

#include "glyphs/font_choice.h"
#include "makedoc/cell_builder.h"
#include "makedoc/diagnostics.h"
#include "makedoc/volumes.h"
#include "makedoc_fixture.h"

namespace {

using tooltest::DocumentParts;
using tooltest::kStubSize;
using tooltest::MakedocTest;
using tooltest::Recode;

std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream in(bytes);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Lines of the 1.30 text (NUL-ended).
std::vector<std::string> TextLines(const std::vector<uint8_t>& text) {
  std::vector<std::string> lines(1);
  for (uint8_t b : text) {
    if (b == 0)
      lines.emplace_back();
    else
      lines.back().push_back(static_cast<char>(b));
  }
  lines.pop_back();
  return lines;
}

// A table as a Chinese DOS editor draws it: every character of it is two
// bytes in GB2312 and in Big5, most of them narrow or ambiguous in Unicode.
const std::string kTable =
    "┌─────┬─────┐\n"
    "│ “名字” │  ○中文  │\n"
    "├─────┼─────┤\n"
    "│  ★茶水  │  ２×３  │\n"
    "└─────┴─────┘\n"
    "ASCII stays narrow: abc\n";

TEST_F(MakedocTest, DoubleByteCharactersTakeTheColumnsOfTheirBytes) {
  for (const char* encoding : {"GBK", "BIG5"}) {
    SCOPED_TRACE(encoding);
    std::string source = Recode(kTable, encoding);
    ASSERT_EQ(Run(source, {"--encoding", encoding}), 0) << Err();
    DocumentParts p = Written();
    std::vector<std::string> in = SplitLines(source), out = TextLines(p.text);
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(out[i].size(), in[i].size()) << i;
    // ┌ ─ ┬ ┐ │ “ 名 字 ” ○ 中 文 ├ ┼ ┤ ★ 茶 水 ２ × ３ └ ┴ ┘: one glyph each.
    EXPECT_EQ(p.count, 24);
    for (const std::string& line : out) {
      for (size_t k = 0; k < line.size(); ++k) {
        bool lead = payload::IsLeadByte(static_cast<uint8_t>(line[k]));
        if (lead) {
          ++k;  // its trail
        } else {
          EXPECT_LT(static_cast<uint8_t>(line[k]), 0x80) << line;  // ASCII only
        }
      }
    }
  }
}

// GB18030 holds every character: one of four bytes takes two columns too.
TEST_F(MakedocTest, FourByteGb18030CharactersAreWide) {
  ASSERT_EQ(Run(Recode("a\u00C0\uAC00b\n", "GB18030"), {"--encoding", "GB18030"}), 0) << Err();
  DocumentParts p = Written();
  EXPECT_EQ(p.count, 2);
  EXPECT_EQ(TextLines(p.text), (std::vector<std::string>{"a\xA1\xA1\xA1\xA2"
                                                         "b"}));
}

TEST_F(MakedocTest, UnicodeWithAmbiguousWideIsTheGbkDocument) {
  std::string text = kTable + "①②③\n";
  ASSERT_EQ(Run(Recode(text, "GBK"), {"--encoding", "GBK"}), 0) << Err();
  std::vector<uint8_t> from_gbk = tooltest::ReadBytes(Output());
  ASSERT_EQ(Run(text, {"--ambiguous", "wide"}), 0) << Err();
  EXPECT_EQ(tooltest::ReadBytes(Output()), from_gbk);
  ASSERT_EQ(Run(kTable), 0) << Err();  // narrow: box drawing, “ ” × ○ ★ take font cells
  EXPECT_EQ(Written().count, 8);       // 名 字 中 文 茶 水 and the fullwidth ２ ３
}

// A box-drawing glyph the CJK font draws (an arc, say) reaches every edge
// it points to.
TEST(JoinCellEdges, CarriesStrokesToTheEdges) {
  std::vector<uint8_t> rows(30, 0);
  for (int x = 1; x < 16; ++x) rows[7 * 2 + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  for (int y = 7; y < 14; ++y) rows[y * 2 + 1] |= 0x80;  // column 8, rows 7 to 13
  glyphs::JoinCellEdges(U'╭', 16, &rows);
  EXPECT_EQ(rows[7 * 2], 0xFF);       // the stroke begins at column 0
  EXPECT_EQ(rows[14 * 2 + 1], 0x80);  // and reaches row 14
  EXPECT_EQ(rows[0], 0);              // nothing above
  std::vector<uint8_t> ideograph = rows;
  ideograph[7 * 2] = 0x7F;
  glyphs::JoinCellEdges(U'中', 16, &ideograph);
  EXPECT_EQ(ideograph[7 * 2], 0x7F) << "only box drawing and blocks are joined";
}

// Box lines as makedoc draws them for double-width cells from the default
// CJK font: light, heavy and double ones meet their neighbours at the cell's
// edges (no notch where a tee's arm meets the next cell) and close their
// corners (no gap: the strokes of a corner are one piece).
class BoxLines : public ::testing::Test {
 protected:
  std::vector<uint8_t> Drawn(char32_t c) {
    std::vector<uint8_t> rows;
    EXPECT_EQ(font_->Render(c, &rows), glyphs::RenderStatus::kOk);
    glyphs::JoinCellEdges(c, 16, &rows);
    return rows;
  }
  static bool Ink(const std::vector<uint8_t>& rows, int y, int x) {
    return (rows[static_cast<size_t>(y * 2 + x / 8)] >> (7 - x % 8)) & 1;
  }
  // The inked pixels along one edge: a column (x) or a row (y).
  static std::vector<int> Column(const std::vector<uint8_t>& rows, int x) {
    std::vector<int> ys;
    for (int y = 0; y < 15; ++y)
      if (Ink(rows, y, x)) ys.push_back(y);
    return ys;
  }
  static std::vector<int> Row(const std::vector<uint8_t>& rows, int y) {
    std::vector<int> xs;
    for (int x = 0; x < 16; ++x)
      if (Ink(rows, y, x)) xs.push_back(x);
    return xs;
  }
  // Pieces of ink that touch side by side or one above the other.
  static int Pieces(const std::vector<uint8_t>& rows) {
    std::vector<bool> seen(16 * 15, false);
    int pieces = 0;
    for (int start = 0; start < 16 * 15; ++start) {
      if (seen[start] || !Ink(rows, start / 16, start % 16)) continue;
      ++pieces;
      std::vector<int> todo{start};
      seen[start] = true;
      while (!todo.empty()) {
        int p = todo.back();
        todo.pop_back();
        int y = p / 16, x = p % 16;
        for (auto [dy, dx] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
          int ny = y + dy, nx = x + dx;
          if (ny < 0 || ny >= 15 || nx < 0 || nx >= 16 || seen[ny * 16 + nx] || !Ink(rows, ny, nx))
            continue;
          seen[ny * 16 + nx] = true;
          todo.push_back(ny * 16 + nx);
        }
      }
    }
    return pieces;
  }

  std::unique_ptr<glyphs::CellFont> font_ =
      glyphs::OpenWideFont(glyphs::WideFontPath({}), glyphs::FontChoice{});
};

TEST_F(BoxLines, MeetTheirNeighboursAtTheEdges) {
  // Each pair stands side by side (the first left), then one above the other.
  const char32_t* beside[] = {U"━┳", U"┳━", U"┣━", U"━┫", U"┏━", U"━┓", U"┗━", U"━┛",
                              U"━╋", U"╋━", U"┻━", U"═╦", U"╦═", U"╠═", U"═╣", U"╔═",
                              U"═╗", U"╚═", U"═╝", U"╬═", U"─┬", U"┬─", U"┝━", U"═╪"};
  const char32_t* above[] = {U"┳┃", U"┃┻", U"┏┃", U"┃┗", U"┃┣", U"┫┃", U"╋┃", U"┃╋", U"╦║",
                             U"║╩", U"╔║", U"║╚", U"║╠", U"╣║", U"╬║", U"│┼", U"┬│", U"╥║"};
  for (const char32_t* pair : beside) {
    std::vector<int> left = Column(Drawn(pair[0]), 15), right = Column(Drawn(pair[1]), 0);
    EXPECT_FALSE(left.empty()) << makedoc::EncodeUtf8(pair[0]);
    EXPECT_EQ(left, right) << makedoc::EncodeUtf8(pair[0]) << makedoc::EncodeUtf8(pair[1]);
  }
  for (const char32_t* pair : above) {
    std::vector<int> top = Row(Drawn(pair[0]), 14), bottom = Row(Drawn(pair[1]), 0);
    EXPECT_FALSE(top.empty()) << makedoc::EncodeUtf8(pair[0]);
    EXPECT_EQ(top, bottom) << makedoc::EncodeUtf8(pair[0]) << makedoc::EncodeUtf8(pair[1]);
  }
}

TEST_F(BoxLines, CloseTheirCorners) {
  struct Case {
    char32_t c;
    int pieces;  // one a line, and a double line's corner or tee its own
  } cases[] = {
      {U'┏', 1}, {U'┓', 1}, {U'┗', 1}, {U'┛', 1}, {U'┳', 1}, {U'┻', 1}, {U'┣', 1}, {U'┫', 1},
      {U'╋', 1}, {U'┍', 1}, {U'┎', 1}, {U'┡', 1}, {U'╔', 2}, {U'╗', 2}, {U'╚', 2}, {U'╝', 2},
      {U'╦', 3}, {U'╩', 3}, {U'╠', 3}, {U'╣', 3}, {U'╬', 4}, {U'╒', 1}, {U'╓', 1}, {U'╤', 2},
  };
  for (const Case& c : cases) EXPECT_EQ(Pieces(Drawn(c.c)), c.pieces) << makedoc::EncodeUtf8(c.c);
}

// Volumes keep every limit, hold the whole text in order between them, and
// are cut after a blank line near the edge when there is one.
TEST_F(MakedocTest, SplitWritesVolumesWithinTheLimits) {
  std::string text;
  std::vector<std::string> lines;
  for (int i = 1; i <= 2600; ++i) {
    lines.push_back(i % 100 == 0 ? "" : "line " + std::to_string(i));
    text += lines.back() + "\n";
  }
  std::string base = dir_.Path("LONGNAME.EXE");
  ASSERT_EQ(RunExactly({Input(), "-o", base, "--stub-file", Stub(), "--stub", "110", "--split"}),
            1);
  tooltest::WriteText(Input(), text);
  ASSERT_EQ(RunExactly({Input(), "-o", base, "--stub-file", Stub(), "--stub", "110", "--split"}), 0)
      << Err();
  std::string v1 = dir_.Path("LONGNAM1.EXE"), v2 = dir_.Path("LONGNAM2.EXE");
  EXPECT_EQ(out_.str(), base + "\n" + v1 + "\n" + v2 + "\n") << "the menu, then the volumes";
  std::vector<std::string> got;
  for (const std::string& v : {v1, v2}) {
    DocumentParts p = tooltest::SplitDocument(tooltest::ReadBytes(v), kStubSize);
    std::string t(p.text.begin(), p.text.end());
    std::vector<std::string> part;
    for (size_t from = 0;;) {  // 1.10: CR LF between lines, CR at the end
      size_t cr = t.find('\r', from);
      part.push_back(t.substr(from, cr - from));
      if (cr + 1 >= t.size()) break;
      from = cr + 2;
    }
    EXPECT_LE(part.size(), 2499u);
    got.insert(got.end(), part.begin(), part.end());
    if (v == v1) {
      EXPECT_EQ(part.size(), 2400u) << "cut after the blank line 2400";
    }
  }
  EXPECT_EQ(got, lines);
}

TEST(VolumeNames, StayWithinEightCharacters) {
  EXPECT_EQ(makedoc::VolumeNames("out/NOTES.EXE", 2),
            (std::vector<std::string>{"out/NOTES1.EXE", "out/NOTES2.EXE"}));
  EXPECT_EQ(makedoc::VolumeNames("TANGPOEMS.EXE", 12)[11], "TANGPO12.EXE");
  EXPECT_EQ(makedoc::VolumeNames("doc", 1)[0], "doc1.EXE");
  EXPECT_TRUE(makedoc::IsDosName("dir.with.dots/NOTES.EXE"));
  for (const char* bad : {"LONGFILENAME.EXE", "A.EXEC", "TWO.DOT.EXE", "SP CE.EXE", ".EXE"})
    EXPECT_FALSE(makedoc::IsDosName(bad)) << bad;
}

TEST_F(MakedocTest, PresetsWriteTheSavedSettings) {
  std::vector<uint8_t> stub = tooltest::FakeStub(kStubSize);
  stub[0x1C] = 200;  // the sync value's offset
  stub[0x1E] = 210;  // the colours' offset
  stub[200] = 0x2B;
  tooltest::WriteBytes(Stub(), stub);
  ASSERT_EQ(Run("a\n", {"--colours", "14,1", "--hercules-shift", "-2"}), 0) << Err();
  DocumentParts p = Written();
  EXPECT_EQ(p.stub[210], 1);     // background first
  EXPECT_EQ(p.stub[211], 14);    // then text
  EXPECT_EQ(p.stub[200], 0x29);  // two steps of F6
  EXPECT_EQ(Run("a\n", {"--hercules-shift", "1", "--stub", "110"}), makedoc::kExitUsage);
  EXPECT_EQ(Run("a\n", {"--colours", "64,0"}), makedoc::kExitUsage);
  tooltest::WriteBytes(Stub(), tooltest::FakeStub(kStubSize));
  EXPECT_EQ(Run("a\n", {"--colours", "1,2"}), makedoc::kExitFailed);
  EXPECT_NE(Err().find("does not say where its saved settings lie"), std::string::npos) << Err();
}

// Hangul is missing from the CJK font; an installed font that has it stands in.
TEST_F(MakedocTest, TakesACharacterTheFontLacksFromAnotherFont) {
  ASSERT_EQ(Run("한국어\n"), 0) << Err();
  DocumentParts p = Written();
  ASSERT_EQ(p.count, 3);
  for (const payload::Glyph& g : p.glyphs) {
    int ink = 0;
    for (uint8_t b : g.rows) ink += __builtin_popcount(b);
    EXPECT_GT(ink, 20);
    EXPECT_NE(g.rows[2 * 2], 0x3F) << "not the box";
  }
  EXPECT_EQ(Run("\U0003FFFD\n"), makedoc::kExitFailed);
  EXPECT_NE(Err().find("has no glyph for it"), std::string::npos) << Err();
}

TEST_F(MakedocTest, StandardStreamsAndNames) {
  tooltest::WriteText(Input(), "from a file\n");
  ASSERT_EQ(RunExactly({"-", "-o", "-", "--stub-file", Stub()}, "from stdin\n"), 0) << Err();
  std::string exe = out_.str();
  DocumentParts p =
      tooltest::SplitDocument(std::vector<uint8_t>(exe.begin(), exe.end()), kStubSize);
  EXPECT_EQ(TextLines(p.text), (std::vector<std::string>{"from stdin"}));
  ASSERT_EQ(RunExactly({Input(), "-o", dir_.Path("long name.exe"), "--stub-file", Stub()}), 0);
  EXPECT_NE(Err().find("long name.exe: warning: DOS cannot hold this name"), std::string::npos);
  EXPECT_EQ(RunExactly({"-", "-o", "-", "--split"}), makedoc::kExitUsage);
  EXPECT_EQ(Run("\xD6\xD0\xCE\xC4\n"), makedoc::kExitFailed);  // 中文 in GBK
  EXPECT_NE(Err().find("decodes cleanly as GB18030"), std::string::npos) << Err();
}

TEST_F(MakedocTest, WarningsAndErrorsComeInLineOrder) {
  std::string text = std::string(81, 'w') + "\n\U0003FFFD\n" + std::string(90, 'v') + "\n";
  ASSERT_EQ(Run(text, {"--missing", "box"}), 0) << Err();
  std::string e = Err();
  size_t l1 = e.find("in.txt:1:"), l2 = e.find("in.txt:2:"), l3 = e.find("in.txt:3:");
  ASSERT_NE(l2, std::string::npos) << e;
  EXPECT_LT(l1, l2);
  EXPECT_LT(l2, l3);
  std::string lines;
  for (int i = 0; i < 2600; ++i) lines += i == 2550 ? std::string(81, 'w') + "\n" : "x\n";
  ASSERT_EQ(Run(lines, {"--stub", "110"}), makedoc::kExitFailed);
  e = Err();
  size_t limit = e.find("in.txt:2500:1: error"), wide = e.find("in.txt:2551: warning");
  ASSERT_NE(wide, std::string::npos) << e;
  EXPECT_LT(limit, wide) << e;
}

}  // namespace
