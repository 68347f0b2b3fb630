// text_decoder_test.cpp — decoding through iconv, line splitting, and the
// position given for input that does not decode.
#include "makedoc/text_decoder.h"

#include <gtest/gtest.h>

#include "makedoc/diagnostics.h"
#include "tool_test_support.h"

namespace {

using makedoc::DecodeLines;
using makedoc::ToolError;
using tooltest::Bytes;
using Lines = std::vector<std::u32string>;

// LF, CR and CR LF each end a line, and a final line end opens no empty line after it. In
// "a\r\r\nb" the first CR ends "a", the CR LF pair ends an empty line, and "b" is the third.
TEST(DecodeLines, SplitsAtEveryKindOfLineEnd) {
  struct Case {
    // A row cannot hold a NUL byte: the conversion to std::string for Bytes stops at the first
    // one.
    const char* input;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"\n", {U""}},
      {"a", {U"a"}},
      {"a\n", {U"a"}},
      {"a\nb", {U"a", U"b"}},
      {"a\r\nb\r\n", {U"a", U"b"}},
      {"a\rb\r", {U"a", U"b"}},
      {"a\r\n\r\nb", {U"a", U"", U"b"}},
      {"a\n\rb", {U"a", U"", U"b"}},  // LF then CR: two line ends
      {"a\r\r\nb", {U"a", U"", U"b"}},
      {"\n\na\n\n", {U"", U"", U"a", U""}},
      {"\tx\t", {U"\tx\t"}},
      {"\xEF\xBB\xBF"
       "a",
       {U"a"}},  // byte order mark dropped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeLines(Bytes(c.input), "UTF-8", "f"), c.lines) << '"' << c.input << '"';
  }
}

// The rows spell one text in different bytes, so a single expected value serves them all.
TEST(DecodeLines, ReadsTheEncodingsIconvKnows) {
  struct Case {
    const char* encoding;
    // A std::string with its length given, since the UTF-16 rows hold zero bytes that would end a
    // C string early.
    std::string bytes;
  } cases[] = {
      {"UTF-8", "\xE4\xB8\xAD\xE6\x96\x87 A"},
      {"GB2312", "\xD6\xD0\xCE\xC4 A"},
      {"GBK", "\xD6\xD0\xCE\xC4 A"},
      {"GB18030", "\xD6\xD0\xCE\xC4 A"},
      {"BIG5", "\xA4\xA4\xA4\xE5 A"},
      {"UTF-16", std::string("\xFF\xFE\x2D\x4E\x87\x65 \0A\0", 10)},
      {"UTF-16BE", std::string("\x4E\x2D\x65\x87\0 \0A", 8)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeLines(Bytes(c.bytes), c.encoding, "f"), Lines{U"中文 A"}) << c.encoding;
  }
}

// The position is line:column, both from 1, with columns counted in characters, not bytes. In the
// second row 中 takes three bytes but one column, so the cut sequence after it is at 3:2.
TEST(DecodeLines, NamesLineAndColumnOfAnInvalidSequence) {
  struct Case {
    const char* encoding;
    std::string bytes;
    const char* where;
  } cases[] = {
      {"UTF-8", "\xFF", "doc.txt:1:1"},
      {"UTF-8", "ab\ncd\n\xE4\xB8\xAD\xE6x\xAD", "doc.txt:3:2"},  // 中, then a cut sequence
      {"UTF-8", "a\r\nb\r\ncd\xC0\xAF", "doc.txt:3:3"},           // overlong '/'
      {"UTF-8", "a\rb\xED\xA0\x80", "doc.txt:2:2"},               // a surrogate
      {"UTF-8", "\xEF\xBB\xBFxy\x80", "doc.txt:1:3"},             // the mark takes no column
      {"UTF-8", "a\nb\xF4\x90\x80\x80", "doc.txt:2:2"},             // U+110000, past Unicode
      {"UTF-8", "\xF7\x91\x90\x96", "doc.txt:1:1"},                // U+1D1416
      {"GB2312", "\xD6\xD0\n\xD6\x20", "doc.txt:2:1"},
  };
  for (const Case& c : cases) {
    try {
      DecodeLines(Bytes(c.bytes), c.encoding, "doc.txt");
      // ADD_FAILURE notes the missing error without leaving the test, so the remaining rows still
      // run.
      ADD_FAILURE() << "no error for " << c.where;
    } catch (const ToolError& e) {
      EXPECT_EQ(e.Location(), c.where);
      EXPECT_NE(std::string(e.what()).find("invalid byte sequence for " + std::string(c.encoding)),
                std::string::npos)
          << e.what();
    }
  }
}

// \xE4 announces three bytes and the input ends after two. The error names the place where that
// character starts, and its wording differs from that for an invalid sequence.
TEST(DecodeLines, ReportsACharacterCutOffByTheEnd) {
  try {
    DecodeLines(Bytes("ok\n\xE4\xB8"), "UTF-8", "doc.txt");
    FAIL();
  } catch (const ToolError& e) {
    EXPECT_EQ(e.Location(), "doc.txt:2:1");
    EXPECT_NE(std::string(e.what()).find("incomplete character"), std::string::npos);
  }
}

// The input is plain ASCII, so only the encoding's name can cause the error.
TEST(DecodeLines, RejectsAnUnknownEncoding) {
  try {
    DecodeLines(Bytes("a"), "NO-SUCH-CODE", "doc.txt");
    FAIL();
  } catch (const ToolError& e) {
    EXPECT_NE(std::string(e.what()).find("unknown encoding 'NO-SUCH-CODE'"), std::string::npos);
  }
}

}  // namespace
