// payload_writer.cpp — the payload's three parts and the character coding of
// its text: font cells, glyph codes, line ends per version.
#include "payload_writer/payload_writer.h"

#include <algorithm>
#include <string>

namespace payload {
namespace {

// The other functions compare only with kVersion110 and take anything else as 1.30, so this check
// has to come first: without it a version of 131 would quietly get 1.30's line ends and limits.
void CheckVersion(int version) {
  if (version != kVersion110 && version != kVersion130) {
    throw PayloadError("unknown viewer version " + std::to_string(version) +
                       " (expected 110 or 130)");
  }
}

// A line end inside a line would split it in the viewer; 1.10 also pairs
// any CR LF it finds, so neither byte may stand inside a 1.10 line.
void CheckLine(int version, const std::string& line, size_t number) {
  // Only the version's own end bytes are refused: a NUL passes in a 1.10 line, and CR or LF passes
  // in a 1.30 line.
  bool holds_end = version == kVersion110 ? line.find_first_of("\r\n") != std::string::npos
                                          : line.find('\0') != std::string::npos;
  if (holds_end) {
    throw PayloadError("line " + std::to_string(number) + " holds a line-end byte of version " +
                       std::to_string(version));
  }
}

bool IsBlank(const CellBitmap& cell) {
  return std::all_of(cell.begin(), cell.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

// The cells lie back to back without a header, so the byte value alone gives the place: with 15
// bytes a cell, 'A' (65) starts at 975.
CellBitmap Font::Cell(uint8_t value) const {
  CellBitmap cell;
  std::copy_n(cells.begin() + value * kCellBytes, kCellBytes, cell.begin());
  return cell;
}

void Font::SetCell(uint8_t value, const CellBitmap& bitmap) {
  std::copy(bitmap.begin(), bitmap.end(), cells.begin() + value * kCellBytes);
}

void ThrowNoGlyphCode(int index) {
  throw PayloadError("glyph index " + std::to_string(index) + " has no glyph code");
}

// The inverse of GlyphCodeOf. Lead and trail share the range A1-F0, 80 values each, so the code
// reads as a two-digit number in base 80: A2 A3 gives 1 × 80 + 2 = 82.
int GlyphIndexOf(GlyphCode code) {
  if (!IsLeadByte(code.lead) || !IsLeadByte(code.trail)) {
    throw PayloadError("bytes outside A1-F0 are no glyph code");
  }
  return (code.lead - kFirstLeadByte) * kCodesPerLead + (code.trail - kFirstLeadByte);
}

int MaxLines(int version) {
  CheckVersion(version);
  return version == kVersion110 ? kMaxLines110 : kMaxLines130;
}

// No lines give an empty text, which CheckPayload refuses; a single empty line gives one end byte
// and passes.
std::vector<uint8_t> EncodeText(int version, const std::vector<std::string>& lines) {
  CheckVersion(version);
  std::vector<uint8_t> text;
  for (size_t i = 0; i < lines.size(); ++i) {
    CheckLine(version, lines[i], i + 1);
    if (version == kVersion110 && i > 0) text.push_back('\n');  // LF only between lines
    text.insert(text.end(), lines[i].begin(), lines[i].end());
    text.push_back(version == kVersion110 ? '\r' : '\0');
  }
  return text;
}

// Nothing is checked here, so count_field may disagree with glyph_bytes. The low byte of the count
// goes first: 300 (0x012C) is written as 2C 01.
std::vector<uint8_t> BuildRawPayload(const RawPayload& raw) {
  std::vector<uint8_t> out(raw.font.cells.begin(), raw.font.cells.end());
  out.push_back(static_cast<uint8_t>(raw.count_field & 0xFF));
  out.push_back(static_cast<uint8_t>(raw.count_field >> 8));
  out.insert(out.end(), raw.glyph_bytes.begin(), raw.glyph_bytes.end());
  out.insert(out.end(), raw.text.begin(), raw.text.end());
  // Only ever shortens: resizing to a larger keep_bytes would pad the result with zeros, and its
  // default is the largest size_t.
  if (out.size() > raw.keep_bytes) out.resize(raw.keep_bytes);
  return out;
}

namespace {

void CheckPayload(const Font& font, const std::vector<Glyph>& glyphs,
                  const std::vector<uint8_t>& text) {
  if (!IsBlank(font.Cell(0))) {
    throw PayloadError("cell 0 of the font must be blank: the viewer draws it for tabs");
  }
  if (glyphs.size() > static_cast<size_t>(kMaxGlyphs)) {
    throw PayloadError(std::to_string(glyphs.size()) + " glyphs; the viewers hold at most " +
                       std::to_string(kMaxGlyphs));
  }
  if (text.empty()) {
    throw PayloadError("the text is empty: the viewers refuse a payload without text");
  }
}

}  // namespace

std::vector<uint8_t> BuildPayload(const Font& font, const std::vector<Glyph>& glyphs,
                                  const std::vector<uint8_t>& text) {
  // Must run before the count is narrowed to 16 bits below, so that too many glyphs throw instead
  // of wrapping.
  CheckPayload(font, glyphs, text);
  RawPayload raw;
  raw.font = font;
  raw.count_field = static_cast<uint16_t>(glyphs.size());
  for (const Glyph& g : glyphs)
    raw.glyph_bytes.insert(raw.glyph_bytes.end(), g.rows.begin(), g.rows.end());
  raw.text = text;
  return BuildRawPayload(raw);
}

// Writes the parts in the order BuildRawPayload does but without calling it, so a change of layout
// has to be made in both.
std::vector<uint8_t> BuildDocument(const std::vector<uint8_t>& stub, const Font& font,
                                   const std::vector<Glyph>& glyphs,
                                   const std::vector<uint8_t>& text) {
  CheckPayload(font, glyphs, text);
  std::vector<uint8_t> out;
  out.reserve(stub.size() + font.cells.size() + kCountBytes + glyphs.size() * kGlyphBytes +
              text.size());
  out.insert(out.end(), stub.begin(), stub.end());
  out.insert(out.end(), font.cells.begin(), font.cells.end());
  out.push_back(static_cast<uint8_t>(glyphs.size() & 0xFF));
  out.push_back(static_cast<uint8_t>(glyphs.size() >> 8));
  // The glyphs lie one after the other, as the payload has them.
  static_assert(sizeof(Glyph) == kGlyphBytes, "a glyph is its rows");
  // The vector is contiguous and a Glyph has no padding, so all rows can be copied as one run.
  // front() may not be called on an empty vector; null with length 0 is then an empty range.
  const uint8_t* rows = glyphs.empty() ? nullptr : glyphs.front().rows.data();
  out.insert(out.end(), rows, rows + glyphs.size() * kGlyphBytes);
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

}  // namespace payload
