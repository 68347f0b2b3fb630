// char_coding_test.cpp — glyph numbering, single-width cell assignment, and
// the limits of both.
#include "makedoc/char_coding.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "makedoc/diagnostics.h"
#include "payload_writer/payload_writer.h"

namespace {

using makedoc::CodedDocument;
using makedoc::CodeDocument;
using makedoc::DocumentLine;
using makedoc::ToolError;

// Lines count from 1 and each starts at column 1, so the third character of the second string is
// reported as "2:3" in the tests below.
std::vector<DocumentLine> Doc(const std::vector<std::u32string>& lines) {
  std::vector<DocumentLine> doc;
  for (size_t i = 0; i < lines.size(); ++i) doc.push_back({lines[i], static_cast<int>(i) + 1, 1});
  return doc;
}

// The coded lines, without their line ends (1.30's NUL, 1.10's CR and LF).
std::vector<std::string> Lines(const CodedDocument& doc, int version) {
  // Begins with one open line; each line end opens another. The last end therefore leaves an empty
  // piece over, which the pop_back below takes off before the count is compared.
  std::vector<std::string> lines(1);
  for (uint8_t b : doc.text) {
    if (version == 110 && b == '\n') continue;
    if (b == (version == 110 ? '\r' : '\0')) {
      lines.emplace_back();
    } else {
      lines.back().push_back(static_cast<char>(b));
    }
  }
  lines.pop_back();
  EXPECT_EQ(lines.size(), doc.line_count);
  return lines;
}

// The two bytes a glyph's number becomes in the text, so that expected lines can be spelled by
// number instead of by byte.
std::string Code(int index) {
  payload::GlyphCode code = payload::GlyphCodeOf(index);
  return {static_cast<char>(code.lead), static_cast<char>(code.trail)};
}

// Seven double-width characters but four numbers: 文 0, 字 1, 中 2, then 中 and 文 again under their
// old numbers, and 国 3. The A, the tab and the empty line use up no number.
TEST(CodeDocument, NumbersGlyphsInOrderOfFirstAppearance) {
  CodedDocument doc = CodeDocument(Doc({U"文字A中", U"", U"中文\t国"}), 130, "f");
  EXPECT_EQ(doc.glyph_chars, (std::vector<char32_t>{U'文', U'字', U'中', U'国'}));
  EXPECT_EQ(Lines(doc, 130), (std::vector<std::string>{Code(0) + Code(1) + "A" + Code(2), "",
                                                       Code(2) + Code(0) + "\t" + Code(3)}));
}

TEST(CodeDocument, GivesNarrowCharactersFreeCells) {
  CodedDocument doc = CodeDocument(Doc({U"┌─┐ a°", U"└─┘ ↑↓"}), 110, "f");
  std::vector<uint8_t> free = makedoc::FreeCellBytes(110);
  std::vector<std::string> lines = Lines(doc, 110);
  // The cast matters where char is signed: a cell above 0x7F would come out negative and never
  // equal the uint8_t in the free list.
  auto byte = [&](int line, size_t i) { return static_cast<uint8_t>(lines[line][i]); };
  EXPECT_EQ(byte(0, 0), free[0]);
  EXPECT_EQ(byte(0, 1), free[1]);
  EXPECT_EQ(byte(0, 2), free[2]);
  EXPECT_EQ(byte(0, 3), ' ');
  EXPECT_EQ(byte(0, 4), 'a');
  EXPECT_EQ(byte(0, 5), free[3]);
  EXPECT_EQ(byte(1, 1), free[1]);                // ─ again: the same cell
  EXPECT_EQ(byte(1, 4), makedoc::kUpArrowCell);  // the help screen's arrows are reused
  EXPECT_EQ(byte(1, 5), makedoc::kDownArrowCell);
  EXPECT_EQ(doc.cell_chars[free[0]], U'┌');
  EXPECT_EQ(doc.cell_chars['a'], U'a');
  EXPECT_EQ(doc.cell_chars[0], 0u);
  EXPECT_TRUE(doc.glyph_chars.empty());
}

TEST(FreeCellBytes, AvoidsEveryByteWithAMeaning) {
  for (int version : {110, 130}) {
    std::vector<uint8_t> free = makedoc::FreeCellBytes(version);
    for (uint8_t b : free) {
      // A cell on a lead byte would be read as the first half of a glyph code and take the next
      // byte with it.
      EXPECT_FALSE(payload::IsLeadByte(b)) << int(b);
      EXPECT_FALSE(b >= 0x20 && b <= 0x7E) << int(b);  // printable ASCII keeps its value
      EXPECT_NE(b, 0);
      EXPECT_NE(b, '\t');
      EXPECT_NE(b, makedoc::kUpArrowCell);
      EXPECT_NE(b, makedoc::kDownArrowCell);
    }
    // std::unique compares neighbours only, so a sorted copy is needed to find a byte listed
    // twice.
    std::vector<uint8_t> sorted = free;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());
    bool has_cr_lf =
        std::count(free.begin(), free.end(), '\r') + std::count(free.begin(), free.end(), '\n');
    EXPECT_EQ(has_cr_lf, version == 130) << version;  // only 1.10 ends lines with CR LF
  }
}

// Codes the document and returns the place of the error, "no error" when it passes; *message is
// written only when a ToolError is caught.
std::string ErrorWhere(const std::vector<DocumentLine>& doc, int version, std::string* message) {
  try {
    CodeDocument(doc, version, "doc.txt");
  } catch (const ToolError& e) {
    *message = e.what();
    return e.Location();
  }
  return "no error";
}

// 2184 glyphs of 30 bytes make 65520, which still fits 16 bits; 2185 would make 65550. The second
// line puts the extra glyph behind "ab", hence column 3, and ends with 中, which the first line
// already holds.
TEST(CodeDocument, StopsAtMoreGlyphsThanAPayloadHolds) {
  std::u32string many;
  for (char32_t c = 0x4E00; c < 0x4E00 + 2184; ++c) many.push_back(c);
  std::string message;
  EXPECT_EQ(ErrorWhere(Doc({many}), 130, &message), "no error");
  std::vector<DocumentLine> over = Doc({many, U"ab" + std::u32string(1, 0x4E00 + 2184) + U"中"});
  EXPECT_EQ(ErrorWhere(over, 130, &message), "doc.txt:2:3");
  EXPECT_NE(message.find("2185 distinct double-width"), std::string::npos) << message;
}

TEST(CodeDocument, StopsAtMoreNarrowCharactersThanFreeCells) {
  for (int version : {110, 130}) {
    size_t free = makedoc::FreeCellBytes(version).size();
    std::u32string greek;
    for (char32_t c = 0x391; greek.size() <= free; ++c) greek.push_back(c);  // one too many
    std::string message;
    EXPECT_EQ(ErrorWhere(Doc({U"x", greek}), version, &message),
              "doc.txt:2:" + std::to_string(free + 1));
    EXPECT_NE(message.find(std::to_string(free) + " free cells"), std::string::npos) << message;
  }
}

TEST(CodeDocument, RejectsControlCharactersOtherThanTab) {
  // The string is built by length and character because a NUL inside a literal would end it early.
  // The tab before it is accepted and counts as one column, so the control character stands in
  // column 3.
  for (char32_t c : {char32_t{0x0C}, char32_t{0x1B}, char32_t{0x7F}, char32_t{0x85}, char32_t{0}}) {
    std::string message;
    EXPECT_EQ(ErrorWhere(Doc({U"ok", U"a\t" + std::u32string(1, c)}), 130, &message),
              "doc.txt:2:3");
    EXPECT_NE(message.find("control character"), std::string::npos);
  }
}

}  // namespace
