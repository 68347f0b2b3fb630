// Loading a document and indexing its lines, on the simulated PC, with the
// real stub of the version under test in front of the payload.
#include <string>
#include <vector>

#include "document_fixture.h"
#include "payload/payload.h"

namespace {

using testdoc::DocumentTest;
using testdoc::IndexedLine;

class LoaderTest : public DocumentTest {
 protected:
  sim::Outcome Load() {
    return sim::Run([] {
      StartRuntime();
      LoadPayload();
    });
  }
};

TEST_F(LoaderTest, IndexesLinesAndKeepsFontAndGlyphs) {
  payload::Glyph g;
  g.rows.fill(0x5A);
  WriteLines({"AB", "", "\xA1\xA2 x"}, {g, g, g});
  sim::Outcome out = Load();
  ASSERT_EQ(out.ending, sim::Ending::kReturned) << out.stdout_text;
  EXPECT_EQ(LineCount, 3);
  EXPECT_EQ(IndexedLine(1), "AB");
  EXPECT_EQ(IndexedLine(2), "");
  EXPECT_EQ(IndexedLine(3), "\xA1\xA2 x");
  EXPECT_EQ(GlyphCount, 3);
  EXPECT_EQ(sim::PeekByte(Linear(GlyphTable) + 89), 0x5A);
  EXPECT_EQ(sim::PeekByte(Linear(FontBlock) + 15 * 'A'), 'A');
  EXPECT_EQ(sim::OpenFileCount(), 0);
}

TEST_F(LoaderTest, OneByteTextIsOneEmptyLine) {
  WriteDocument(payload::BuildPayload(testdoc::NumberedFont(), {},
                                      {(uint8_t)(kVersion == 110 ? '\r' : 0)}));
  ASSERT_EQ(Load().ending, sim::Ending::kReturned);
  EXPECT_EQ(LineCount, 1);
  EXPECT_EQ(IndexedLine(1), "");
}

// Files that end before any text: the no-data message and exit code 0.
TEST_F(LoaderTest, NoTextEndsWithTheNoDataMessage) {
  struct Case {
    const char* name;
    size_t keep;  // bytes of the payload kept
    uint16_t count;
    bool guarded_read;  // 1.10 ends on the short glyph read itself
  } cases[] = {
      {"nothing behind the stub", 0, 0, false},
      {"inside the font", 100, 0, false},
      {"inside the count", 3841, 0, false},
      {"right behind the count", 3842, 0, false},
      {"right behind the glyphs", 3842 + 60, 2, false},
      {"inside the glyphs", 3842 + 45, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    payload::RawPayload raw;
    raw.count_field = c.count;
    raw.glyph_bytes.assign(30 * c.count, 0x11);
    raw.text = {'A', (uint8_t)(kVersion == 110 ? '\r' : 0)};
    raw.keep_bytes = c.keep;
    WriteDocument(payload::BuildRawPayload(raw));
    sim::Outcome out = Load();
    ASSERT_EQ(out.ending, sim::Ending::kExited);
    if (kVersion == 110 && c.guarded_read) {
      EXPECT_EQ(out.exit_code, 100);
      EXPECT_EQ(out.stdout_text, "Runtime error 100\r\n");
    } else {
      EXPECT_EQ(out.exit_code, 0);
      EXPECT_EQ(out.stdout_text, "There are no data(s) in C:\\DOC.EXE\r\n");
    }
  }
}

TEST_F(LoaderTest, MissingOwnFile) {
  WriteLines({"A"});
  sim::Program().program_path = "C:\\GONE.EXE";
  sim::Outcome out = Load();
  ASSERT_EQ(out.ending, sim::Ending::kExited);
  if constexpr (kVersion == 110) {
    EXPECT_EQ(out.exit_code, 2);
    EXPECT_EQ(out.stdout_text, "Runtime error 2\r\n");
  } else {
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.stdout_text, "There are no data(s) in C:\\GONE.EXE\r\n");
  }
}

// A glyph count whose table would pass 64 KB is taken in 16 bits: the stub
// keeps only whole glyphs of what it read and never reads past them.
TEST_F(LoaderTest, GlyphTablePast64KiBIsTakenIn16Bits) {
  payload::RawPayload raw;
  raw.count_field = 2185;                 // 65550 bytes, 14 in 16 bits
  raw.glyph_bytes.assign(14, 0x22);
  raw.text = payload::EncodeText(kVersion, {"A"});
  WriteDocument(payload::BuildRawPayload(raw));
  ASSERT_EQ(Load().ending, sim::Ending::kReturned);
  EXPECT_EQ(GlyphCount, 0);
  EXPECT_EQ(LineCount, 1);
  EXPECT_EQ(IndexedLine(1), "A");
}

std::vector<std::string> NumberedLines(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("L" + std::to_string(i));
  return lines;
}

TEST_F(LoaderTest, LineCountStopsAtTheIndexLimit) {
  const int limit = (kVersion == 110) ? 2499 : 6999;
  for (int lines : {limit, limit + 1, limit + 50}) {
    SCOPED_TRACE(lines);
    WriteLines(NumberedLines(lines));
    ASSERT_EQ(Load().ending, sim::Ending::kReturned);
    EXPECT_EQ(LineCount, limit < lines ? limit : lines);
    EXPECT_EQ(IndexedLine(limit), "L" + std::to_string(limit));
  }
}

TEST_F(LoaderTest, MemoryExhausted) {
  // 16 KiB of heap: enough for the font, not for a text of 64000 bytes.
  WriteLines(std::vector<std::string>(640, std::string(98, 'x')));
  sim::Program().memory_top_seg = (uint16_t)(sim::Program().psp_seg + 0x10 +
                                             sim::Program().image.image_paras + 0x400);
  sim::Outcome out = sim::Run([] {
    StartRuntime();
    if constexpr (kVersion == 130) SetHeapFailureHook(HeapFailureHook);
    LoadPayload();
  });
  ASSERT_EQ(out.ending, sim::Ending::kExited);
  if constexpr (kVersion == 110) {
    EXPECT_EQ(out.exit_code, 203);
    EXPECT_EQ(out.stdout_text, "Runtime error 203\r\n");
  } else {
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(out.stdout_text, "\aNot enough memory !!\r\n");
  }
}

}  // namespace
