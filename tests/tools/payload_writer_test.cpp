// payload_writer_test.cpp — the payload's bytes: text forms per version,
// glyph codes, the layout behind the stub, and what the writer refuses.
#include "payload_writer/payload_writer.h"

#include <gtest/gtest.h>

#include "tool_test_support.h"

namespace {

using payload::PayloadError;
using tooltest::Bytes;

// "AB", an empty line, glyph 5 followed by " A".
const std::vector<std::string> kTinyLines = {"AB", "", "\xA1\xA6 A"};

// In the 110 form CR LF joins the lines and a lone CR follows the last one; in the 130 form a NUL
// closes each line. So two empty lines give 0D 0A 0D in 110, and even a single empty line leaves
// one byte of text.
TEST(EncodeText, WritesEachVersionsLineEnds) {
  struct Case {
    int version;
    std::vector<std::string> lines;
    std::vector<uint8_t> text;
  } cases[] = {
      {110, kTinyLines, {0x41, 0x42, 0x0D, 0x0A, 0x0D, 0x0A, 0xA1, 0xA6, 0x20, 0x41, 0x0D}},
      {130, kTinyLines, {0x41, 0x42, 0x00, 0x00, 0xA1, 0xA6, 0x20, 0x41, 0x00}},
      {110, {""}, {0x0D}},
      {130, {""}, {0x00}},
      {110, {"", ""}, {0x0D, 0x0A, 0x0D}},
      {130, {"\t"}, {0x09, 0x00}},
      // Bytes that are line ends only in the other version stay in the line.
      {110, {std::string("a\0b", 3)}, {0x61, 0x00, 0x62, 0x0D}},
      {130, {"a\r\nb"}, {0x61, 0x0D, 0x0A, 0x62, 0x00}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(payload::EncodeText(c.version, c.lines), c.text) << "version " << c.version;
  }
}

// A line must not hold a byte that its own version uses as a line end, or it would read back as
// two lines. In 110 CR and LF are each refused alone, not just as a pair.
TEST(EncodeText, RefusesLinesHoldingTheirOwnLineEnd) {
  EXPECT_THROW(payload::EncodeText(110, {"a\rb"}), PayloadError);
  EXPECT_THROW(payload::EncodeText(110, {"a\nb"}), PayloadError);
  EXPECT_THROW(payload::EncodeText(130, {std::string("a\0b", 3)}), PayloadError);
  // The line itself is harmless here; the version number alone causes the refusal.
  EXPECT_THROW(payload::EncodeText(120, {"a"}), PayloadError);
}

// Lead and trail each run over the 80 values A1 to F0: lead is A1 + index / 80, trail is A1 +
// index % 80. Index 2183 is 27 * 80 + 23, which gives BC B8. The 80 * 80 pairs end at index 6399,
// so 6400 is the first one refused.
TEST(GlyphCode, MapsIndexToLeadAndTrail) {
  struct Case {
    int index;
    uint8_t lead, trail;
  } cases[] = {{0, 0xA1, 0xA1},  {5, 0xA1, 0xA6},    {79, 0xA1, 0xF0},
               {80, 0xA2, 0xA1}, {2183, 0xBC, 0xB8}, {6399, 0xF0, 0xF0}};
  for (const Case& c : cases) {
    payload::GlyphCode code = payload::GlyphCodeOf(c.index);
    EXPECT_EQ(code.lead, c.lead) << c.index;
    EXPECT_EQ(code.trail, c.trail) << c.index;
    EXPECT_EQ(payload::GlyphIndexOf(code), c.index);
  }
  EXPECT_THROW(payload::GlyphCodeOf(-1), PayloadError);
  EXPECT_THROW(payload::GlyphCodeOf(6400), PayloadError);
  // The lead is valid, but a trail below A1 belongs to no glyph.
  EXPECT_THROW(payload::GlyphIndexOf({0xA1, 0x41}), PayloadError);
}

// With the same value in all 30 bytes, any byte of a glyph found in the payload tells which glyph
// it came from.
payload::Glyph FilledGlyph(uint8_t value) {
  payload::Glyph g;
  g.rows.fill(value);
  return g;
}

TEST(BuildPayload, LaysOutFontCountGlyphsText) {
  payload::Font font;
  payload::CellBitmap a{};
  // The first and last of the cell's 15 rows are set, so the checks below pin both ends of the
  // cell.
  a[0] = 0x18;
  a[14] = 0x81;
  font.SetCell('A', a);
  std::vector<uint8_t> text = payload::EncodeText(130, kTinyLines);
  // Only glyph 5 differs, so the last byte of glyph 4 and the first byte of glyph 5 show exactly
  // where one glyph ends and the next begins.
  std::vector<payload::Glyph> glyphs(6, FilledGlyph(0x11));
  glyphs[5] = FilledGlyph(0x55);

  std::vector<uint8_t> p = payload::BuildPayload(font, glyphs, text);

  // 3840 font bytes are 256 cells of 15 rows; with the count, 180 glyph bytes and 9 text bytes the
  // payload has 4031. This has to be an ASSERT because the lines below index into the vector.
  ASSERT_EQ(p.size(), 3840u + 2 + 6 * 30 + text.size());
  EXPECT_EQ(p[15 * 'A'], 0x18);
  EXPECT_EQ(p[15 * 'A' + 14], 0x81);
  EXPECT_EQ(p[3840], 6);
  EXPECT_EQ(p[3841], 0);
  EXPECT_EQ(p[3842 + 4 * 30 + 29], 0x11);
  EXPECT_EQ(p[3842 + 5 * 30], 0x55);
  EXPECT_EQ(std::vector<uint8_t>(p.begin() + 3842 + 180, p.end()), text);
}

TEST(BuildPayload, WritesTheCountLittleEndianAndNoGlyphsForZero) {
  payload::Font font;
  std::vector<uint8_t> text = {0x00};
  // 300 glyphs need both count bytes, so a swapped order would show.
  std::vector<uint8_t> many = payload::BuildPayload(font, std::vector<payload::Glyph>(300), text);
  EXPECT_EQ(many[3840], 0x2C);  // 300 = 0x012C
  EXPECT_EQ(many[3841], 0x01);
  std::vector<uint8_t> none = payload::BuildPayload(font, {}, text);
  ASSERT_EQ(none.size(), 3843u);
  EXPECT_EQ(none[3842], 0x00);  // the text starts right behind the count
}

TEST(BuildPayload, RefusesWhatTheViewersCannotRead) {
  payload::Font dirty;
  dirty.cells[3] = 0xFF;  // inside cell 0, which must stay blank
  EXPECT_THROW(payload::BuildPayload(dirty, {}, {0}), PayloadError);
  payload::Font font;
  // 2184 glyphs take 65520 bytes, the most whole glyphs that fit in 65536; one more makes 65550.
  EXPECT_THROW(payload::BuildPayload(font, std::vector<payload::Glyph>(2185), {0}), PayloadError);
  EXPECT_NO_THROW(payload::BuildPayload(font, std::vector<payload::Glyph>(2184), {0}));
  EXPECT_THROW(payload::BuildPayload(font, {}, {}), PayloadError);
}

// The raw builder writes its fields as they are: the count says 515 although only three glyph
// bytes follow. Unlike BuildPayload it does not refuse the mismatch.
TEST(BuildRawPayload, KeepsAForgedCountAndCuts) {
  payload::RawPayload raw;
  raw.count_field = 0x0203;
  raw.glyph_bytes = {1, 2, 3};
  raw.text = {9, 9};
  std::vector<uint8_t> p = payload::BuildRawPayload(raw);
  ASSERT_EQ(p.size(), 3840u + 2 + 3 + 2);
  EXPECT_EQ(p[3840], 0x03);
  EXPECT_EQ(p[3841], 0x02);
  EXPECT_EQ(p[3842], 1);
  raw.keep_bytes = 3841;  // ends inside the count
  EXPECT_EQ(payload::BuildRawPayload(raw).size(), 3841u);
}

TEST(BuildDocument, PutsThePayloadRightBehindTheStub) {
  // 511, 512 and 513 surround a page boundary. At 512 the header holds one page and 0 bytes in the
  // last page, which must be read as a full page.
  for (size_t size : {32u, 511u, 512u, 513u, 10832u, 16560u}) {
    std::vector<uint8_t> stub = tooltest::FakeStub(size);
    EXPECT_EQ(payload::StatedImageSize(stub), size);
    std::vector<uint8_t> doc = payload::BuildDocument(stub, {7, 8});
    ASSERT_EQ(doc.size(), size + 2);
    EXPECT_EQ(std::vector<uint8_t>(doc.begin(), doc.begin() + static_cast<long>(size)), stub);
    EXPECT_EQ(doc[size], 7);
  }
}

TEST(BuildDocument, RefusesStubsThatAreNotExactlyTheirImage) {
  std::vector<uint8_t> good = tooltest::FakeStub(600);
  // Copies the good stub and changes one byte, so each case below breaks a single header field.
  auto with = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> s = good;
    s[at] = value;
    return s;
  };
  std::vector<uint8_t> longer = good;
  longer.push_back(0);  // e.g. a document used as a stub
  // The good header states 2 pages with 88 bytes in the last. A 2 in byte 3 raises 88 to 600,
  // beyond 511; FF in byte 8 states a header of 255 * 16 = 4080 bytes for a 600-byte image.
  struct Case {
    const char* what;
    std::vector<uint8_t> stub;
  } cases[] = {
      {"no signature", with(0, 'X')},
      {"too short for a header", Bytes("MZ")},
      {"bytes behind the image", longer},
      {"image longer than the file", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"no pages", with(4, 0)},
      {"last page over 511 bytes", with(3, 2)},
      {"header larger than the image", with(8, 0xFF)},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(payload::BuildDocument(c.stub, {0}), PayloadError) << c.what;
  }
  // ZM is the other signature DOS accepts for an executable, so it must pass.
  std::vector<uint8_t> zm = with(0, 'Z');
  zm[1] = 'M';
  EXPECT_NO_THROW(payload::BuildDocument(zm, {0}));
}

}  // namespace
