// makedoc_test.cpp — whole conversions through makedoc's entry point, with
// a stand-in stub: the bytes written, the warnings, and every failure that
// must leave the output unwritten.
#include "makedoc/makedoc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "makedoc/char_coding.h"
#include "makedoc_fixture.h"

namespace {

using tooltest::Bytes;
using tooltest::DocumentParts;
using tooltest::kStubSize;
using tooltest::MakedocTest;

TEST_F(MakedocTest, WritesTheTinyDocumentInBothForms) {
  // "AB", an empty line, then six distinct ideographs of which the sixth
  // (glyph 5) is followed by " A": the payload's worked example.
  std::string text = "中文字体显示\r\nAB\r\n\r\n示 A";
  // The input's last line has no line end, yet the text written must close it like any other line.
  ASSERT_EQ(Run(text, {"--stub", "110"}), 0) << Err();
  DocumentParts p110 = Written();
  // The first line's ideographs are glyphs 0 to 5, coded A1 A1 to A1 A6. Both versions share these
  // bytes and differ only in the line ends that follow.
  std::vector<uint8_t> prefix = {0xA1, 0xA1, 0xA1, 0xA2, 0xA1, 0xA3,
                                 0xA1, 0xA4, 0xA1, 0xA5, 0xA1, 0xA6};
  // Lines are separated by CR LF and the last one ends with CR alone. The 示 on it is glyph 5
  // again, A1 A6.
  std::vector<uint8_t> tail110 = {0x41, 0x42, 0x0D, 0x0A, 0x0D, 0x0A, 0xA1, 0xA6, 0x20, 0x41, 0x0D};
  std::vector<uint8_t> text110 = prefix;
  text110.insert(text110.end(), {0x0D, 0x0A});
  text110.insert(text110.end(), tail110.begin(), tail110.end());
  EXPECT_EQ(p110.text, text110);
  EXPECT_EQ(p110.count, 6);
  EXPECT_EQ(p110.stub, tooltest::FakeStub(kStubSize));

  // Without --stub the text is coded for 1.30, where each line ends with one NUL, so the empty
  // line shows as two in a row. The run replaces the earlier output, and the error text is cleared
  // before it.
  ASSERT_EQ(Run(text), 0) << Err();
  std::vector<uint8_t> text130 = prefix;
  text130.insert(text130.end(), {0x00, 0x41, 0x42, 0x00, 0x00, 0xA1, 0xA6, 0x20, 0x41, 0x00});
  EXPECT_EQ(Written().text, text130);
  EXPECT_EQ(Err(), "");
}

TEST_F(MakedocTest, FillsTheFontWithWhatTheViewerDraws) {
  ASSERT_EQ(Run("plain\n"), 0) << Err();
  payload::Font font = Written().font;
  auto blank = [&](int b) { return font.Cell(static_cast<uint8_t>(b)) == payload::CellBitmap{}; };
  EXPECT_TRUE(blank(0));
  EXPECT_TRUE(blank(' '));
  // 0x18 and 0x19 must be drawn although the text does not contain them.
  for (int b : {int{'!'}, int{'A'}, int{'z'}, int{'~'}, 0x18, 0x19}) EXPECT_FALSE(blank(b)) << b;
  EXPECT_TRUE(blank(0x80));  // no character beyond ASCII in this text
  EXPECT_EQ(Written().count, 0);
}

TEST_F(MakedocTest, DrawsAnUnusualCharacterAsABoxOnRequest) {
  // U+3FFFD is wide (a block of ideographs) and in no font.
  ASSERT_EQ(Run("a\U0003FFFDb\n", {"--missing", "box"}), 0) << Err();
  EXPECT_NE(Err().find("in.txt:1:2: warning: U+3FFFD"), std::string::npos) << Err();
  DocumentParts p = Written();
  ASSERT_EQ(p.count, 1);
  // A row takes two bytes, so the first byte of row r is at 2 * r. 0x3F sets the six low bits for
  // the edge, and 0x20 only the highest of those six for the side.
  EXPECT_EQ(p.glyphs[0].rows[2 * 2], 0x3F);  // the box's top edge
  EXPECT_EQ(p.glyphs[0].rows[2 * 7], 0x20);  // and its left side
}

TEST_F(MakedocTest, ReportsEveryCharacterItCannotDraw) {
  // Both characters must be named by one run, so the conversion may not stop at the first. The
  // space between them counts, which puts the second at column 3.
  EXPECT_EQ(Run("ok\n\u219C \U0003FFFD\n"), makedoc::kExitFailed);
  EXPECT_NE(Err().find("in.txt:2:1: error: U+219C"), std::string::npos) << Err();
  EXPECT_NE(Err().find("in.txt:2:3: error: U+3FFFD"), std::string::npos) << Err();
  EXPECT_NE(Err().find("2 characters cannot be drawn"), std::string::npos) << Err();
  EXPECT_FALSE(tooltest::Exists(Output()));
}

TEST_F(MakedocTest, ConvertsEncodingsAndLineEnds) {
  // CR LF, a lone CR and a lone LF each end a line in the input, and all become CR LF in 1.10,
  // except the last, which becomes CR. The bytes D6 D0 are 中 in GB2312, here glyph 0.
  ASSERT_EQ(Run("\xD6\xD0\r\n\tA\rB\n", {"--encoding", "GB2312", "--stub", "110"}), 0) << Err();
  EXPECT_EQ(Written().text,
            (std::vector<uint8_t>{0xA1, 0xA1, 0x0D, 0x0A, 0x09, 0x41, 0x0D, 0x0A, 0x42, 0x0D}));
}

TEST_F(MakedocTest, FailsWithoutWritingAnything) {
  std::string many_glyphs;
  // One ideograph more than the 2184 a document can hold.
  for (char32_t c = 0x4E00; c < 0x4E00 + 2185; ++c) many_glyphs += makedoc::EncodeUtf8(c);
  std::string long_text;
  for (int i = 0; i < 2000; ++i) long_text += std::string(31, 'x') + "\n";  // 66000 bytes in 1.10
  // Columns count decoded characters and not bytes: in D6 D0 D6 the incomplete one is the second.
  // The control character case splits its literal so that the b is not read as part of the hex
  // escape.
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {"invalid UTF-8", "ok\nab\xFF", {}, "in.txt:2:3: error: invalid byte sequence for UTF-8"},
      {"invalid GB2312", "\xD6\xD0\xD6", {"--encoding", "GB2312"}, "in.txt:1:2: error: incomplete"},
      {"unknown encoding", "a", {"--encoding", "KLINGON"}, "unknown encoding"},
      {"missing glyph", "ab\n cd\U0003FFFD", {}, "in.txt:2:4: error: U+3FFFD"},
      {"too wide for a cell", "\u219C", {}, "draws it wider than its cell"},
      {"ambiguous and too wide", "\u2460", {}, "--ambiguous wide gives it two columns"},
      {"too many glyphs",
       many_glyphs,
       {},
       "in.txt:1:1: error: a document holds at most 2184 distinct"},
      {"1.10 text too long",
       long_text,
       {"--stub", "110"},
       "in.txt:1986:1: error: the 1.10 viewer holds at most 65535 bytes"},
      {"control character",
       "a\x01"
       "b",
       {},
       "in.txt:1:2: 1 (U+0001), at column 2"},
      {"empty input", "", {}, "the file is empty"},
      {"missing CJK font", "a中", {"--cjk-font", "/nonexistent.pcf"}, "/nonexistent.pcf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.text, c.args), makedoc::kExitFailed) << c.what;
    EXPECT_NE(Err().find(c.said), std::string::npos) << c.what << ":\n" << Err();
    EXPECT_FALSE(tooltest::Exists(Output())) << c.what;
  }
  // Only the two files the test wrote itself may remain, so a failed run must not leave a
  // temporary file behind either.
  EXPECT_EQ(dir_.List(), (std::vector<std::string>{"in.txt", "stub.exe"}));
}

TEST_F(MakedocTest, AcceptsA110TextJustBelow64K) {
  std::string text;
  for (int i = 0; i < 2048; ++i) text += std::string(30, 'x') + "\n";  // 32 × 2048 − 1 bytes
  // The last line ends with CR and no LF, which saves the one byte that brings the text down to
  // the limit.
  ASSERT_EQ(Run(text, {"--stub", "110"}), 0) << Err();
  EXPECT_EQ(Written().text.size(), 65535u);
}

TEST_F(MakedocTest, RefusesToOverwriteItsInputs) {
  tooltest::WriteText(Input(), "keep me\n");
  // A hard link gives the same file a second name with no trace in the path, so comparing the two
  // path strings cannot detect it.
  ASSERT_EQ(link(Input().c_str(), dir_.Path("alias.txt").c_str()), 0);
  struct Case {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"the input itself", {Input(), "-o", Input(), "--stub-file", Stub()}},
      {"the input by another name", {Input(), "-o", dir_.Path("alias.txt"), "--stub-file", Stub()}},
      {"the input by another path", {Input(), "-o", dir_.Path("./in.txt"), "--stub-file", Stub()}},
      {"the stub", {Input(), "-o", Stub(), "--stub-file", Stub()}},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    // Called directly because the fixture's Run and RunArgs put in an output path of their own,
    // while here the output path is what is tested.
    EXPECT_EQ(makedoc::RunMakedoc(c.args, out, err), makedoc::kExitFailed) << c.what;
    EXPECT_NE(err.str().find("refusing to overwrite"), std::string::npos) << err.str();
  }
  // Checked after all the cases, since a refusal that comes after the file was opened for writing
  // would already have emptied it.
  EXPECT_EQ(tooltest::ReadBytes(Input()), Bytes("keep me\n"));
  EXPECT_EQ(tooltest::ReadBytes(Stub()), tooltest::FakeStub(kStubSize));
}

TEST_F(MakedocTest, RefusesAStubThatIsNotExactlyItsImage) {
  // One byte is added behind an image whose header states 700, so the file is 701 bytes long. The
  // size in the header has to match the file exactly.
  std::vector<uint8_t> document = tooltest::FakeStub(kStubSize);
  document.push_back(0);  // a payload already behind it
  tooltest::WriteBytes(Stub(), document);
  EXPECT_EQ(Run("a\n"), makedoc::kExitFailed);
  EXPECT_NE(Err().find("stub.exe: error: not a usable stub: the MZ header states 700 bytes"),
            std::string::npos)
      << Err();
  EXPECT_FALSE(tooltest::Exists(Output()));
}

// Each stub names its version in its help title; a text coded for the
// other version behind it would be shown wrongly.
TEST_F(MakedocTest, RefusesAStubOfTheOtherVersion) {
  struct Case {
    const char* title;
    std::vector<std::string> args;
    bool fits;
  } cases[] = {
      {"Ver 1.10", {}, false},
      {"Ver 1.10", {"--stub", "110"}, true},
      {"Ver 1.30", {"--stub", "110"}, false},
      {"Ver 1.30", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + std::string(c.args.empty() ? "" : " --stub 110"));
    std::vector<uint8_t> stub = tooltest::FakeStub(kStubSize);
    // Overwrites bytes in place, so the stub keeps the length its header states. Otherwise it
    // would be refused for its size and not for its version.
    std::copy_n(c.title, std::string(c.title).size(), stub.begin() + 100);
    tooltest::WriteBytes(Stub(), stub);
    // Removes what an earlier case may have written, so that the check below speaks of this run
    // alone. Where there is no file the call fails, and that does not matter.
    unlink(Output().c_str());
    EXPECT_EQ(Run("a\n", c.args), c.fits ? makedoc::kExitOk : makedoc::kExitFailed) << Err();
    EXPECT_EQ(tooltest::Exists(Output()), c.fits);
    if (!c.fits) {
      EXPECT_NE(Err().find("stub.exe: error: is the stub of viewer"), std::string::npos) << Err();
    }
  }
}

// A bitmap font of three 16x15 glyphs: U+4E2D inked, U+6587 and the
// ideographic space U+3000 without ink.
std::string EmptyGlyphFont() {
  std::string font =
      "STARTFONT 2.1\nFONT -test-empty-medium-r-normal--15-150-72-72-c-160-iso10646-1\n"
      "SIZE 15 72 72\nFONTBOUNDINGBOX 16 15 0 -2\nSTARTPROPERTIES 5\nPIXEL_SIZE 15\n"
      "FONT_ASCENT 13\nFONT_DESCENT 2\nCHARSET_REGISTRY \"ISO10646\"\nCHARSET_ENCODING \"1\"\n"
      "ENDPROPERTIES\nCHARS 3\n";
  // The list must hold as many entries as the CHARS line announces. BDF gives ENCODING in decimal,
  // so 0x4E2D is written as 20013.
  for (auto [code, row] : {std::pair{0x4E2D, "7FFE"}, {0x6587, "0000"}, {0x3000, "0000"}}) {
    font += "STARTCHAR u" + std::to_string(code) + "\nENCODING " + std::to_string(code) +
            "\nSWIDTH 1000 0\nDWIDTH 16 0\nBBX 16 15 0 -2\nBITMAP\n";
    // 15 rows, as the BBX line and the font's ascent and descent of 13 + 2 require.
    for (int r = 0; r < 15; ++r) font += std::string(row) + "\n";
    font += "ENDCHAR\n";
  }
  return font + "ENDFONT\n";
}

// An empty glyph would make its character vanish from the page unnoticed;
// only a space may be drawn as nothing.
TEST_F(MakedocTest, RefusesAnEmptyGlyphForAVisibleCharacter) {
  std::string font = dir_.Path("empty.bdf");
  tooltest::WriteText(font, EmptyGlyphFont());
  // 中 has ink, so the error must name the second column. The font does contain 文, and the message
  // has to tell an empty glyph from a missing one.
  EXPECT_EQ(Run("中文\n", {"--cjk-font", font}), makedoc::kExitFailed);
  EXPECT_NE(Err().find("in.txt:1:2: error: U+6587 '文': " + font +
                       " at 15 px has only an empty glyph for it"),
            std::string::npos)
      << Err();
  EXPECT_FALSE(tooltest::Exists(Output()));
  // The ideographic space is allowed to be empty but still takes a glyph of its own: 中 and the
  // space make 2, and the second 中 adds none.
  ASSERT_EQ(Run("中\u3000中\n", {"--cjk-font", font}), 0) << Err();
  EXPECT_EQ(Written().count, 2);
}

// `count` lines of `width` x's each.
std::string Lines(int count, int width) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(static_cast<size_t>(width), 'x') + "\n";
  return text;
}

// `count` distinct single-width characters beyond ASCII (Cyrillic, Greek).
std::string NarrowLetters(size_t count) {
  std::string text;
  for (char32_t c = 0x0400; c < 0x0400 + static_cast<char32_t>(count); ++c)
    text += makedoc::EncodeUtf8(c);
  return text + "\n";
}

std::string Ideographs(int count) {
  std::string text;
  for (char32_t c = 0x4E00; c < 0x4E00 + static_cast<char32_t>(count); ++c) {
    text += makedoc::EncodeUtf8(c);
    if ((c - 0x4E00) % 40 == 39) text += "\n";
  }
  return text + "\n";
}

// Every limit at its edge and one past it; past it nothing is written and
// the message names the limit and --split. The fake stub needs 58
// paragraphs (prefix and 668 bytes of image): under --memory 64 a 1.30 text
// may take 4096 - 58 - 240 (font) = 3798 paragraphs, 60768 bytes.
TEST_F(MakedocTest, RefusesADocumentPastALimit) {
  // In the byte and memory cases a single letter separates the two texts. In 1.10, 2048 lines of
  // 30 letters take 2048 × 32 - 1 = 65535 bytes. In 1.30, 1899 lines of 31 letters and a NUL take
  // 60768, just what --memory 64 leaves. The extra letter is on the last line, so that is the line
  // to be named.
  struct Case {
    const char* what;
    std::string fits, past;
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {"1.10 lines",
       Lines(2499, 1),
       Lines(2500, 1),
       {"--stub", "110"},
       "in.txt:2500:1: error: the 1.10 viewer shows at most 2499 lines"},
      {"1.30 lines",
       Lines(6999, 1),
       Lines(7000, 1),
       {},
       "in.txt:7000:1: error: the 1.30 viewer shows at most 6999 lines"},
      {"1.10 bytes",
       Lines(2048, 30),
       Lines(2047, 30) + std::string(31, 'x') + "\n",
       {"--stub", "110"},
       "in.txt:2048:1: error: the 1.10 viewer holds at most 65535 bytes"},
      {"glyphs",
       Ideographs(2184),
       Ideographs(2185),
       {},
       "in.txt:55:1: error: a document holds at most 2184 distinct double-width"},
      {"font cells",
       NarrowLetters(makedoc::FreeCellBytes(130).size()),
       NarrowLetters(makedoc::FreeCellBytes(130).size() + 1),
       {},
       "in.txt:1:1: error: the font has 77 free cells"},
      {"memory",
       Lines(1899, 31),
       Lines(1898, 31) + std::string(32, 'x') + "\n",
       {"--memory", "64"},
       "in.txt:1899:1: error: the document would need more than the 64 KB"},
  };
  for (const Case& c : cases) {
    // Starts each case without an output. The run that fits then writes one, and the run past the
    // limit must leave it in place, so these two may not be swapped.
    unlink(Output().c_str());
    EXPECT_EQ(Run(c.fits, c.args), makedoc::kExitOk) << c.what << Err();
    EXPECT_EQ(Run(c.past, c.args), makedoc::kExitFailed) << c.what;
    EXPECT_NE(Err().find(c.said), std::string::npos) << c.what << ":\n" << Err();
    EXPECT_NE(Err().find("--split"), std::string::npos) << c.what;
    EXPECT_TRUE(tooltest::ReadBytes(Output()).size() > 0) << "the earlier output stays";
  }
}

TEST_F(MakedocTest, WarnsOfLinesWiderThanTheScreen) {
  // One column too many is only a warning: the run still succeeds.
  ASSERT_EQ(Run(std::string(81, 'w') + "\n"), 0) << Err();
  EXPECT_NE(Err().find("in.txt:1: warning: line is 81 columns wide"), std::string::npos) << Err();
}

TEST_F(MakedocTest, WrapFoldsLongLines) {
  // 79 letters and a 中 of two columns come to 81, so 中 moves to the next line whole and column 80
  // stays empty. After folding no line is too wide, hence no warning.
  std::string text = std::string(79, 'a') + "中b\n";
  ASSERT_EQ(Run(text, {"--wrap", "--stub", "110"}), 0) << Err();
  std::vector<uint8_t> expected(79, 'a');
  expected.insert(expected.end(), {0x0D, 0x0A, 0xA1, 0xA1, 'b', 0x0D});
  EXPECT_EQ(Written().text, expected);
  EXPECT_EQ(Err(), "");
}

TEST_F(MakedocTest, ConvertsTheBundledSample) {
  std::string sample = std::string(TOOL_TESTS_SAMPLES_DIR) + "/sample.txt";
  for (const char* version : {"110", "130"}) {
    // The arguments are spelled out because the input is the sample and not the fixture's in.txt.
    std::vector<std::string> args = {sample, "-o",     Output(), "--stub-file",
                                     Stub(), "--stub", version};
    std::ostringstream out, err;
    ASSERT_EQ(makedoc::RunMakedoc(args, out, err), 0) << err.str();
    // Warnings are allowed here; only the word "error" anywhere in the messages fails the test.
    EXPECT_EQ(err.str().find("error"), std::string::npos) << err.str();
    DocumentParts p = Written();
    EXPECT_GT(p.count, 24);
    // Cell 0x80 stays blank in a text of plain ASCII, so ink in it shows that a narrow character
    // of the sample was given a cell and drawn.
    EXPECT_FALSE(p.font.Cell(0x80) == payload::CellBitmap{}) << "the first free cell stayed blank";
  }
}

TEST(RunMakedoc, AnswersHelpVersionAndBadUsage) {
  // The cases that expect kExitUsage name files that need not exist, since the arguments are
  // judged before a file matters. Only the last case has valid arguments and gets as far as
  // opening one, which gives kExitFailed instead. A value may also be joined to its option, as in
  // --cjk-size=big.
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    const char* said;
  } cases[] = {
      {{"--help"}, makedoc::kExitOk, "usage: makedoc"},
      {{"--version"}, makedoc::kExitOk, "makedoc 1.1"},
      {{}, makedoc::kExitUsage, "no input file"},
      {{"in.txt"}, makedoc::kExitUsage, "no output file"},
      {{"in.txt", "-o"}, makedoc::kExitUsage, "-o needs a value"},
      {{"a.txt", "b.txt", "-o", "x"}, makedoc::kExitUsage, "more than one input file"},
      {{"in.txt", "-o", "x", "--stub", "120"}, makedoc::kExitUsage, "--stub takes 110 or 130"},
      {{"in.txt", "-o", "x", "--cjk-size=big"}, makedoc::kExitUsage, "--cjk-size takes"},
      {{"in.txt", "-o", "x", "--missing", "skip"}, makedoc::kExitUsage, "--missing takes"},
      {{"in.txt", "-o", "x", "--frobnicate"}, makedoc::kExitUsage, "unknown option '--frobnicate'"},
      {{"/nonexistent/in.txt", "-o", "/tmp/x", "--stub-file", "/nonexistent/stub.exe"},
       makedoc::kExitFailed,
       "cannot open"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(makedoc::RunMakedoc(c.args, out, err), c.exit_code) << c.said;
    // Both streams are searched together, so this does not pin which of them carries the text.
    EXPECT_NE((out.str() + err.str()).find(c.said), std::string::npos) << out.str() << err.str();
  }
}

}  // namespace
