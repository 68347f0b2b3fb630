// line_layout_test.cpp — column counting as the viewer draws, the width
// class of characters, and folding with --wrap.
#include "makedoc/line_layout.h"

#include <gtest/gtest.h>

#include "unicode/east_asian_width.h"

namespace {

using makedoc::DocumentLine;
using makedoc::LayOutLines;
using makedoc::LineWidth;

// Tables of cases pin down how many columns characters and lines take, and where LayOutLines cuts
// a text. Repeat builds inputs that end just at or beside column 80, and Pieces reduces the result
// to its text so that it can be compared with the expected lines. The later tests read the source
// position kept with each piece. With the second argument true, lines fold at 80 columns; with
// false, only a form feed cuts them.
TEST(IsDoubleWidth, FollowsEastAsianWidth) {
  struct Case {
    char32_t c;
    bool wide;
  } cases[] = {
      {U'A', false},    {U'中', true},   {U'，', true},     {U'。', true},
      {U'Ａ', true},    {U'ｱ', false},   {U'─', false},     {U'┼', false},  // ambiguous: narrow
      {U'°', false},    {U'é', false},   {0x1100, true},    {0x115F, true},
      {0x1160, false},  {U'가', true},   {0x1F600, true},   {0x3400, true},
      {0x4DBF, true},   {0x4DC0, false}, {0x20000, true},   {0x2FFFD, true},
      {0x2FFFE, false}, {0x3FFFD, true}, {0x10FFFF, false}, {0, false},
  };
  for (const Case& c : cases) {
    // The cast makes a failure print the code point as a hexadecimal number.
    EXPECT_EQ(unicode::IsDoubleWidth(c.c), c.wide) << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(LineWidth, CountsTabStopsAndDoubleWidth) {
  struct Case {
    std::u32string line;
    int width;
  } cases[] = {
      {U"", 0},      {U"abc", 3},          {U"中文", 4},
      {U"\t", 8},    {U"a\t", 8},          {U"abcdefgh\t", 16},
      {U"中\tx", 9}, {U"1234567\t\t", 16}, {U"a中b", 4},
  };
  // A tab advances to the next multiple of 8, and by a full 8 when already on one: "中\tx" goes 2,
  // 8, 9, and "abcdefgh\t" goes from 8 to 16.
  for (const Case& c : cases) EXPECT_EQ(LineWidth(c.line), c.width);
}

std::u32string Repeat(const std::u32string& s, int n) {
  std::u32string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The text includes the blanks put before a continuation, so the expected pieces must spell them
// out.
std::vector<std::u32string> Pieces(const std::vector<DocumentLine>& lines) {
  std::vector<std::u32string> out;
  for (const DocumentLine& l : lines) out.push_back(l.chars.str());
  return out;
}

// Breaks by the Unicode rules: between words, around ideographs, never
// before closing punctuation or after an opening bracket; a word wider than
// the screen is cut; blanks at a break hang at the end of the line.
TEST(LayOutLines, WrapBreaksWhereTheRulesAllow) {
  std::u32string a80 = Repeat(U"a", 80);
  std::u32string a79 = Repeat(U"a", 79);
  std::u32string words = Repeat(U"word ", 15);  // 75 columns
  struct Case {
    const char* what;
    std::u32string line;
    std::vector<std::u32string> pieces;
  } cases[] = {
      {"empty line stays", U"", {U""}},
      {"exactly 80 stays whole", a80, {a80}},
      {"a word wider than the screen is cut", a80 + U"b", {a80, U"b"}},
      {"two cuts", a80 + a80 + U"c", {a80, a80, U"c"}},
      {"a word moves whole", words + U"eightieth", {words, U"eightieth"}},
      {"a word ending at 80 stays", words + U"word", {words + U"word"}},
      {"wide character at column 79 moves whole", a79 + U"中", {a79, U"中"}},
      {"wide character ending at 80 stays", Repeat(U"中", 40) + U"x", {Repeat(U"中", 40), U"x"}},
      {"no line begins with 。", Repeat(U"中", 40) + U"。", {Repeat(U"中", 39), U"中。"}},
      {"no line begins with ，or ）",
       Repeat(U"中", 39) + U"（中）",
       {Repeat(U"中", 39), U"（中）"}},
      {"no line ends with 「", Repeat(U"中", 39) + U"「中」", {Repeat(U"中", 39), U"「中」"}},
      {"tab from column 78 stops at 80",
       Repeat(U"a", 78) + U"\tb",
       {Repeat(U"a", 78) + U"\t", U"b"}},
      {"a tab at column 80 hangs", a80 + U"\tb", {a80 + U"\t", U"b"}},
      {"spaces at the break hang", a79 + U"  z", {a79 + U"  ", U"z"}},
      {"continuations keep the indent",
       U"    " + words + U"more",
       {U"    " + Repeat(U"word ", 14) + U"word ", U"    more"}},
      {"a tab indent becomes spaces",
       U"\t" + words + U"more",
       {U"\t" + Repeat(U"word ", 14), U"        word more"}},
      {"an indent of more than half the screen is not kept",
       Repeat(U" ", 41) + words,
       {Repeat(U" ", 41) + Repeat(U"word ", 8), Repeat(U"word ", 7)}},
  };
  // In the tab case the indent takes 8 columns and 14 words reach 78; the next word would end at
  // 82, so it moves down behind 8 blanks. In the last case 41 blanks and 8 words make 81 columns,
  // but the eighth word ends at 80 and only its blank hangs over.
  for (const Case& c : cases) {
    EXPECT_EQ(Pieces(LayOutLines({c.line}, true)), c.pieces) << c.what;
  }
}

TEST(LayOutLines, AContinuationKnowsItsIndentIsNoSource) {
  std::u32string line = U"  " + Repeat(U"word ", 20);
  std::vector<DocumentLine> lines = LayOutLines({line}, true);
  // A fatal check, since the lines below index the second piece.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].added_blanks, 2);
  // Columns count from 1 in the source, and the added blanks do not shift them.
  EXPECT_EQ(lines[1].source_column, 78);  // "word" after 2 blanks and 15 words
}

TEST(LayOutLines, FormFeedEndsALine) {
  // The form feed is dropped from the output but still takes a source column, so b is at 3. One
  // standing alone leaves an empty line on both sides.
  std::vector<DocumentLine> lines = LayOutLines({U"a\fb", U"\f"}, false);
  EXPECT_EQ(Pieces(lines), (std::vector<std::u32string>{U"a", U"b", U"", U""}));
  EXPECT_EQ(lines[1].source_line, 1);
  EXPECT_EQ(lines[1].source_column, 3);
}

TEST(LayOutLines, RemembersWhereEachPieceStarts) {
  std::u32string long_line = Repeat(U"中", 41) + U"x";  // 84 columns
  std::vector<DocumentLine> lines = LayOutLines({U"first", long_line, U"last"}, true);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1].source_line, 2);
  EXPECT_EQ(lines[1].source_column, 1);
  EXPECT_EQ(lines[2].source_line, 2);
  // Source columns count characters, not screen columns: 40 double-width ones fill the 80 columns,
  // and the next is 41, not 81.
  EXPECT_EQ(lines[2].source_column, 41);  // the 41st character opens the second piece
  EXPECT_EQ(lines[3].source_line, 3);
}

TEST(LayOutLines, WithoutWrapKeepsLongLinesWhole) {
  std::u32string long_line = Repeat(U"a", 200);
  std::vector<DocumentLine> lines = LayOutLines({long_line, U""}, false);
  // An empty input line yields one empty piece, so no line is lost.
  EXPECT_EQ(Pieces(lines), (std::vector<std::u32string>{long_line, U""}));
}

}  // namespace
