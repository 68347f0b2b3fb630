// What the two versions' loaders do differently: 1.30's blocks of 64000
// bytes and NUL lines, 1.10's CR LF lines and 16-bit text.
#include <algorithm>
#include <string>
#include <vector>

#include "document_fixture.h"
#include "payload/payload.h"

namespace {

using testdoc::DocumentTest;
using testdoc::IndexedLine;

class LoaderVersionTest : public DocumentTest {
 protected:
  void WriteText(const std::vector<uint8_t>& text) {
    WriteDocument(payload::BuildPayload(testdoc::NumberedFont(), {}, text));
  }
  void Load() {
    sim::Outcome out = sim::Run([] {
      StartRuntime();
      LoadPayload();
    });
    ASSERT_EQ(out.ending, sim::Ending::kReturned) << out.stdout_text;
  }
};

// A text of `bytes` bytes: a first line of 50 'x', then lines of 99 'x',
// each with its NUL; line 641 (bytes 63951 to 64049) crosses the border of
// the first block, holding "BC" there.
std::vector<uint8_t> TextAround64000(size_t bytes) {
  std::vector<uint8_t> text(bytes, 'x');
  for (size_t i = 50; i < bytes; i += 100) text[i] = 0;
  if (bytes > 64001) text[63999] = 'B', text[64000] = 'C';
  text[bytes - 1] = 0;
  return text;
}

#if VIEWER_VERSION == 130
TEST_F(LoaderVersionTest, TextBlocksOf64000BytesAreContiguous) {
  for (size_t bytes : {64000u, 64001u, 128000u, 200123u}) {
    SCOPED_TRACE(bytes);
    std::vector<uint8_t> text = TextAround64000(bytes);
    WriteText(text);
    Load();
    uint32_t start = Linear(TextBlocks[1]);
    for (size_t k = 2; k <= (bytes + 63999) / 64000; ++k)
      EXPECT_EQ(Linear(TextBlocks[k]), start + 64000 * (k - 1));
    EXPECT_EQ(LineCount, std::count(text.begin(), text.end(), 0));
    if (bytes > 64001) {
      EXPECT_EQ(Linear(LineIndex[641]), start + 63951);
      EXPECT_NE(IndexedLine(641).find("BC"), std::string::npos);
    }
    for (uint16_t k = 1; k <= LineCount; ++k) ASSERT_LT(LineIndex[k].off, 16u) << k;
  }
}
#endif  // VIEWER_VERSION == 130

#if VIEWER_VERSION == 130
TEST_F(LoaderVersionTest, Version130Lines) {
  struct Case {
    std::string text;
    uint16_t count;
  } cases[] = {
      {std::string("no nul at all"), 0},
      {std::string("\0", 1), 1},
      {std::string("\0\0A\0", 4), 3},
      {std::string("AB\0CD", 5), 1},  // bytes behind the last NUL are no line
      {std::string("A\r\nB\0", 5), 1},  // CR and LF are ordinary bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteText(std::vector<uint8_t>(c.text.begin(), c.text.end()));
    Load();
    EXPECT_EQ(LineCount, c.count);
  }
}
#endif  // VIEWER_VERSION == 130

#if VIEWER_VERSION == 110
TEST_F(LoaderVersionTest, Version110Lines) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"no line end", {"no line end"}},
      {"A\rB\r", {"A"}},                    // a CR without LF ends no line
      {"A\r\n\r\nB\r", {"A", "", "B"}},
      {"A\r\nB\r\n", {"A", "B", ""}},       // a final CR LF opens an empty line
      {std::string("A\0B\r", 4), {std::string("A\0B", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteText(std::vector<uint8_t>(c.text.begin(), c.text.end()));
    Load();
    ASSERT_EQ(LineCount, c.lines.size());
    for (size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(IndexedLine((uint16_t)(k + 1)), c.lines[k]);
  }
}
#endif  // VIEWER_VERSION == 110

#if VIEWER_VERSION == 110
// 1.10 texts of 64 KiB or more lie outside its format: the stub keeps the
// first 65535 bytes and its lines all end inside what it loaded.
TEST_F(LoaderVersionTest, Version110TextOf64KiBOrMore) {
  std::vector<uint8_t> text;
  while (text.size() < 70000) {
    std::string line = std::string(97, 'y') + "\r\n";
    text.insert(text.end(), line.begin(), line.end());
  }
  text.back() = 'z';  // no line end at all at the very end
  WriteText(text);
  Load();
  EXPECT_EQ(LineCount, 65535 / 99 + 1);
  std::string last = IndexedLine(LineCount);
  EXPECT_LT(Linear(LineIndex[LineCount]) + last.size(), Linear(LineIndex[1]) + 65536);
}
#endif  // VIEWER_VERSION == 110

}  // namespace
