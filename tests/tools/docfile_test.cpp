// docfile_test.cpp — the reader of document executables: image sizes,
// versions and settings of our stubs and of other stubs' layout, the parts
// of a payload, and what it says of files cut in every section.
#include "docfile/docfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tool_test_support.h"

namespace {

using docfile::DocumentError;
using docfile::StubKind;

// Grows the bytes only when the text reaches past their end, and copies no closing NUL. Text of 8
// bytes at 599 makes a 600-byte image 607 long, with just the first letter inside the image.
std::vector<uint8_t> WithText(std::vector<uint8_t> b, size_t at, const char* text) {
  b.resize(std::max(b.size(), at + std::strlen(text)));
  std::memcpy(b.data() + at, text, std::strlen(text));
  return b;
}

// Low byte first, as DOS headers store words: 600 (0x0258) becomes 58 02. The bytes must exist
// already; nothing is grown here.
void PutWord(std::vector<uint8_t>* b, size_t at, uint16_t v) {
  (*b)[at] = (uint8_t)v;
  (*b)[at + 1] = (uint8_t)(v >> 8);
}

// An image of `size` bytes with our header and its settings record.
std::vector<uint8_t> OwnStub(size_t size, const char* title, uint16_t sync, uint16_t colour) {
  // Sync and colour are offsets into the image, not the settings' values; 0 stands for no such
  // setting in the cases below. An empty title leaves the version to be told by other means.
  std::vector<uint8_t> b = WithText(tooltest::FakeStub(size), 100, title);
  PutWord(&b, kMzRelocationsField, 0);
  PutWord(&b, kSyncSettingField, sync);
  PutWord(&b, kColourSettingField, colour);
  return b;
}

// Another stub's image: a 512-byte header, as other linkers write.
std::vector<uint8_t> OtherStub(size_t size) {
  std::vector<uint8_t> b = tooltest::FakeStub(size);
  // The field counts paragraphs of 16 bytes: 32 x 16 = 512.
  PutWord(&b, kMzHeaderParasField, 32);
  return b;
}

// The version comes from a title inside the image, and two titles that disagree give 0. Without a
// title, the size 10832 is still read as 1.30, under our header too, but there the settings come
// from the record (9 and 7) and not from the other stub's fixed places.
TEST(DocfileImage, SizesVersionsAndSettings) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t size;
    StubKind stub_kind;
    int version;
    uint32_t sync, colour;
  } cases[] = {
      {"our 1.30", OwnStub(10456, "Ver 1.30", 10437, 10428), 10456, StubKind::kOwnStub, 130, 10437,
       10428},
      {"our 1.10 carries the record too", OwnStub(10940, "Ver 1.10", 10921, 10912), 10940,
       StubKind::kOwnStub, 110, 10921, 10912},
      {"both titles: no version", WithText(OwnStub(4000, "Ver 1.10", 0, 0), 300, "Ver 1.30"), 4000,
       StubKind::kOwnStub, 0, 0, 0},
      {"title in the payload only", WithText(OwnStub(600, "", 0, 0), 599, "Ver 1.30"), 600,
       StubKind::kOwnStub, 0, 0, 0},
      {"other 1.10", OtherStub(16560), 16560, StubKind::kOtherStub, 110, 0, 0},
      {"other 1.30", OtherStub(10832), 10832, StubKind::kOtherStub, 130, 10135, 10178},
      {"our header at the other size keeps its record", OwnStub(10832, "", 9, 7), 10832,
       StubKind::kOwnStub, 130, 9, 7},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With bytes behind the image, its size can only come from the header, not from the length of
    // the file.
    c.bytes.resize(c.size + 50);  // a payload behind it
    docfile::Image im = docfile::ReadImage(c.bytes);
    EXPECT_EQ(im.bytes, c.size);
    EXPECT_EQ(im.stub_kind, c.stub_kind);
    EXPECT_EQ(im.version, c.version);
    EXPECT_EQ(im.sync_setting_at, c.sync);
    EXPECT_EQ(im.colour_setting_at, c.colour);
  }
  // The signature is accepted with its letters swapped as well; two bytes alone are too short for
  // a header.
  std::vector<uint8_t> zm = tooltest::FakeStub(600);
  zm[0] = 'Z', zm[1] = 'M';
  EXPECT_EQ(docfile::ReadImage(zm).bytes, 600u);
  EXPECT_THROW(docfile::ReadImage(tooltest::Bytes("MZ")), DocumentError);
}

// A 1.30 document of two glyphs: "A" glyph-0 "B" / glyph-1.
std::vector<uint8_t> SmallDocument(uint16_t count = 2, size_t glyphs = 2) {
  // `count` is what the file states and `glyphs` what it holds, so the two can be made to
  // disagree. The settings' values go where the record points: sync at 500, background at 510,
  // text colour right behind it at 511.
  std::vector<uint8_t> d = OwnStub(600, "Ver 1.30", 500, 510);
  d[500] = 0x0A, d[510] = 0x01, d[511] = 0x3E;
  std::vector<uint8_t> font(kFontBytes, 0);
  font['A' * kCellRows] = 0x18;
  d.insert(d.end(), font.begin(), font.end());
  d.push_back((uint8_t)count), d.push_back((uint8_t)(count >> 8));
  // The bytes count up from 1, so a value tells its own place: glyph 1 begins at offset 30 and its
  // first byte is 31.
  for (size_t i = 0; i < glyphs * kGlyphBytes; ++i) d.push_back((uint8_t)(i + 1));
  for (int b : {0x41, 0xA1, 0xA1, 0x42, 0, 0xA1, 0xA2, 0}) d.push_back((uint8_t)b);
  return d;
}

TEST(DocfileDocument, TakesThePayloadApart) {
  docfile::Document d = docfile::ReadDocument(SmallDocument());
  EXPECT_EQ(d.version, 130);
  EXPECT_EQ(d.glyph_count, 2);
  EXPECT_EQ(d.CellBitmap('A')[0], 0x18);
  EXPECT_EQ(d.GlyphBitmap(1)[0], 31);
  docfile::Lines lines = docfile::SplitLines(d);
  ASSERT_EQ(lines.lines.size(), 2u);
  // The literal is split because a hex escape takes every hex digit that follows, and B is one.
  EXPECT_EQ(lines.lines[0], "A\xA1\xA1" "B");
  EXPECT_TRUE(lines.trailing.empty());
  EXPECT_TRUE(d.problems.empty()) << d.problems[0];
  docfile::Settings s = d.SavedSettings();
  EXPECT_TRUE(s.present);
  EXPECT_EQ(s.sync, 0x0A);
  EXPECT_EQ(s.background, 0x01);
  EXPECT_EQ(s.text, 0x3E);
}

TEST(DocfileDocument, SaysWhereADamagedFileEnds) {
  const std::vector<uint8_t> whole = SmallDocument();
  // Offsets of the parts, each from the one before. Cut 40 bytes into the glyphs, the file holds
  // one glyph of 30 and 10 bytes of the next; cut at 60 it holds both, but no text.
  size_t font_at = 600, count_at = font_at + kFontBytes, glyphs_at = count_at + 2;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* says;
  } cases[] = {
      {"stub only", {whole.begin(), whole.begin() + (long)font_at}, "no payload"},
      {"in the font", {whole.begin(), whole.begin() + (long)font_at + 100}, "100 bytes into the font"},
      {"in the count", {whole.begin(), whole.begin() + (long)count_at + 1}, "inside the glyph count"},
      {"in the glyphs", {whole.begin(), whole.begin() + (long)glyphs_at + 40},
       "says 2 glyphs, but the file holds 1 and a part"},
      {"after the glyphs", {whole.begin(), whole.begin() + (long)glyphs_at + 60},
       "right after the 2 glyphs"},
      {"a count past the file", SmallDocument(300), "says 300 glyphs"},
      {"image past the file", {whole.begin(), whole.begin() + 300}, "states 600 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      docfile::ReadDocument(c.bytes);
      // Unlike a fatal failure this lets the loop go on, so the other cuts are still tried.
      ADD_FAILURE() << "read without complaint";
    } catch (const DocumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// Codes count from A1 A1, so A1 A4 means glyph 3 where only 0 and 1 exist. These files are still
// read: what is odd goes into the list of problems instead of being thrown.
TEST(DocfileDocument, ListsWhatTheViewerShowsOddly) {
  struct Case {
    const char* what;
    int version;
    std::vector<uint8_t> text;
    const char* says;
  } cases[] = {
      {"code past the glyphs", 130, {0xA1, 0xA4, 0}, "1 glyph code past the 2 glyphs (the first at line 1, column 1)"},
      {"lone lead byte", 130, {'x', 0xA1, 'y', 0}, "without a trail byte"},
      {"bytes behind the last NUL", 130, {'a', 0, 'b', 'c'}, "2 bytes behind the last line end (NUL)"},
      {"1.10 ending with CR LF", 110, {'a', '\r', '\n'}, "ends with CR LF"},
      {"unused glyphs", 110, {'a', '\r'}, "the text uses 0 of them"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> doc = SmallDocument();
    // Cuts off the sample's own text and keeps the stub, font, count and both glyphs, so each case
    // supplies the whole text.
    doc.resize(600 + kFontBytes + 2 + 2 * kGlyphBytes);
    doc.insert(doc.end(), c.text.begin(), c.text.end());
    // The version is passed in because the stub's title says 1.30, while two of the cases need
    // 1.10's line ends.
    docfile::Document d = docfile::ReadDocument(doc, c.version);
    bool found = false;
    // One text can have several problems (the lone lead byte also leaves both glyphs unused), so
    // the whole list is searched.
    for (const std::string& p : d.problems) found |= p.find(c.says) != std::string::npos;
    EXPECT_TRUE(found) << (d.problems.empty() ? "no problems" : d.problems[0]);
  }
}

// Where the payload starts and where the text does, as the viewer finds
// them: the offset our stub records (a damaged size in the header moves
// nothing), the size the header states behind a stub without the record,
// and a glyph table of 30 x N bytes taken in 16 bits.
TEST(DocfileDocument, FindsThePayloadAndTheTextAsTheViewerDoes) {
  std::vector<uint8_t> last_page_ff01 = SmallDocument();
  // 600 bytes are two pages of 512 with 88 used in the last; with 511 there the header states 512
  // + 511 = 1023, while the recorded offset still says 600.
  last_page_ff01[2] = 0xFF, last_page_ff01[3] = 0x01;  // 511 bytes in the last page
  std::vector<uint8_t> no_record = SmallDocument();
  PutWord(&no_record, kPayloadOffsetField, 0);
  // 2185 x 30 = 65550, which leaves 14 in 16 bits. The letters A to N fill exactly those 14 bytes,
  // less than one glyph, so none is read and the text begins at "hello".
  std::vector<uint8_t> count_2185 = SmallDocument(2185, 0);
  count_2185.resize(600 + kFontBytes + 2);
  for (const char* text : {"ABCDEFGHIJKLMN", "hello"}) count_2185.insert(count_2185.end(), text, text + std::strlen(text));
  count_2185.push_back(0);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t stated, payload_at;
    uint16_t glyph_bytes, glyphs_read;
    std::string first_line;
  } cases[] = {
      {"whole", SmallDocument(), 600, 600, 60, 2, "A\xA1\xA1" "B"},
      {"header bytes 2-3 FF 01", last_page_ff01, 1023, 600, 60, 2, "A\xA1\xA1" "B"},
      {"no record: the size stated", no_record, 600, 600, 60, 2, "A\xA1\xA1" "B"},
      {"count 2185: 14 bytes skipped", count_2185, 600, 600, 14, 0, "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    docfile::Document d = docfile::ReadDocument(c.bytes);
    // The size the header states and the payload's start are checked apart, since they differ in
    // the second case.
    EXPECT_EQ(d.image.bytes, c.stated);
    EXPECT_EQ(d.image.payload_at, c.payload_at);
    EXPECT_EQ(d.glyph_bytes, c.glyph_bytes);
    EXPECT_EQ(d.glyphs_read, c.glyphs_read);
    // The settings are found through offsets inside the image, so neither the stated size nor a
    // cleared payload offset may move them.
    EXPECT_EQ(d.SavedSettings().text, 0x3E);
    docfile::Lines lines = docfile::SplitLines(d);
    ASSERT_FALSE(lines.lines.empty());
    EXPECT_EQ(lines.lines[0], c.first_line);
  }
}

}  // namespace
