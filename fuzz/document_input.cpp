// document_input.cpp — the documents the fuzz targets build from their
// inputs: the stand-in stub in its header forms, a fixed font and fixed
// glyph bitmaps, and the input's count, cut and text.
#include "document_input.h"

namespace fuzz {
namespace {

constexpr uint32_t kFont = 3840;
constexpr uint32_t kGlyph = 30;

// Every other row of every cell differs, so a cell drawn from the wrong
// place shows in a picture; cell 0 is blank, as in every payload.
const std::vector<uint8_t>& Font() {
  static const std::vector<uint8_t> font = [] {
    std::vector<uint8_t> cells(kFont, 0);
    for (uint32_t c = 1; c < 256; ++c)
      for (uint32_t r = 0; r < 15; ++r) cells[15 * c + r] = (uint8_t)((c * 7 + r * 31) | 1);
    return cells;
  }();
  return font;
}

// Up to 255 glyph bitmaps, each different.
const std::vector<uint8_t>& Glyphs() {
  static const std::vector<uint8_t> glyphs = [] {
    std::vector<uint8_t> bytes(255 * kGlyph);
    for (uint32_t i = 0; i < 255; ++i)
      for (uint32_t b = 0; b < kGlyph; ++b) bytes[i * kGlyph + b] = (uint8_t)(i * 29 + b * 3 + 1);
    return bytes;
  }();
  return glyphs;
}

}  // namespace

std::vector<uint8_t> StandInStub(int version, const Settings& settings, uint8_t header) {
  std::vector<uint8_t> stub(kStubBytes, 0);
  auto word = [&](size_t at, uint16_t v) {
    stub[at] = (uint8_t)v;
    stub[at + 1] = (uint8_t)(v >> 8);
  };
  stub[0] = 'M';
  stub[1] = 'Z';
  word(0x02, kStubBytes);  // bytes in the last page
  word(0x04, 1);           // pages
  word(0x08, 2);           // header paragraphs
  word(0x0A, 0x2A0);       // minimum allocation: about the real stubs' data and stack
  word(0x1A, kStubBytes);  // the payload's offset, as the link script records it
  if (version == 130) {
    word(0x1C, kSyncAt);
    word(0x1E, kColoursAt);
  }
  switch (header % kHeaderForms) {
    case 1: word(0x1A, 0); break;
    case 2: word(0x02, 0x01FF); break;
    case 3: word(0x02, 0), word(0x04, (uint16_t)(1 + (header >> 3) % 3)); break;
    case 4: stub[0] = 'Z', stub[1] = 'M'; break;
    default: break;
  }
  stub[kSyncAt] = settings.sync;
  stub[kColoursAt] = settings.background;
  stub[kColoursAt + 1] = settings.text;
  const char* title = version == 110 ? "Ver 1.10" : "Ver 1.30";
  for (uint32_t i = 0; title[i]; ++i) stub[kTitleAt + i] = (uint8_t)title[i];
  return stub;
}

std::vector<uint8_t> DocumentFromInput(Reader& in, const Settings& settings, int version) {
  const uint8_t cut = in.Byte() & 3;
  const uint16_t count = in.Word();
  const uint32_t glyphs = in.Byte();
  const uint16_t at = in.Word();
  const uint8_t header = in.Byte();
  std::vector<uint8_t> file = StandInStub(version, settings, header);
  file.reserve(kStubBytes + kFont + 2 + glyphs * kGlyph + (cut ? 0 : in.Left()));
  file.insert(file.end(), Font().begin(), Font().end());
  file.push_back((uint8_t)count);
  file.push_back((uint8_t)(count >> 8));
  file.insert(file.end(), Glyphs().begin(), Glyphs().begin() + glyphs * kGlyph);
  const uint32_t payload = kStubBytes;
  const uint32_t section_start[] = {0, payload, payload + kFont, payload + kFont + 2};
  const uint32_t section_bytes[] = {0, kFont, 2, glyphs * kGlyph};
  if (cut && section_bytes[cut]) {
    file.resize(section_start[cut] + at % section_bytes[cut]);
    return file;  // a damaged file ends there, without a text
  }
  std::vector<uint8_t> text = in.Rest();
  file.insert(file.end(), text.begin(), text.end());
  return file;
}

}  // namespace fuzz
