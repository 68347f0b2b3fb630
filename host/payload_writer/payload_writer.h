// payload_writer.h — builds the data that follows a viewer stub in a document
// executable: the single-width font, the double-width glyphs, the text, and
// the executable itself. Host side only; the stubs read what this writes.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cli/errors.h"
#include "payload/format.h"

namespace payload {

// The layout constants are format.h's, the same the stubs are built with.
using ::IsLeadByte;
using ::kCellRows;
using ::kCodesPerLead;
using ::kCountBytes;
using ::kFirstLeadByte;
using ::kFontBytes;
using ::kFontCells;
using ::kGlyphBytes;
using ::kLastLeadByte;
using ::kMaxGlyphCodes;
using ::kMaxGlyphs;
using ::kMaxLines110;
using ::kMaxLines130;
using ::kMaxText110Bytes;
constexpr int kCellBytes = kCellRows;  // 8 pixels a row: one byte per row

constexpr int kVersion110 = 110;
constexpr int kVersion130 = 130;

// Any input the stubs could not read: a bad version, a line holding its own
// line end, a stub without a proper MZ header, a glyph table too large.
class PayloadError : public cli::Error {
 public:
  using cli::Error::Error;
};

using CellBitmap = std::array<uint8_t, kCellBytes>;  // top row first, bit 7 leftmost

struct Font {
  std::array<uint8_t, kFontBytes> cells{};  // cell of byte b at 15 × b; cell 0 blank

  CellBitmap Cell(uint8_t value) const;
  void SetCell(uint8_t value, const CellBitmap& bitmap);
};

struct Glyph {
  std::array<uint8_t, kGlyphBytes> rows{};  // per row: left byte, then right byte
};

// The two bytes that stand for glyph i in the text.
struct GlyphCode {
  uint8_t lead;
  uint8_t trail;
};
[[noreturn]] void ThrowNoGlyphCode(int index);
// Index 0 to 6399. Inline: asked for each new character of each volume.
inline GlyphCode GlyphCodeOf(int index) {
  if (index < 0 || index >= kMaxGlyphCodes) ThrowNoGlyphCode(index);
  return GlyphCode{static_cast<uint8_t>(kFirstLeadByte + index / kCodesPerLead),
                   static_cast<uint8_t>(kFirstLeadByte + index % kCodesPerLead)};
}
int GlyphIndexOf(GlyphCode code);

int MaxLines(int version);

// The document text in a version's form. Each line's bytes are already in
// payload coding and hold no line end of that version.
//   1.10: line CR LF line CR LF ... last line CR
//   1.30: line NUL line NUL ... last line NUL
std::vector<uint8_t> EncodeText(int version, const std::vector<std::string>& lines);

// Font, 16-bit little-endian glyph count, glyphs, text. Throws PayloadError
// for a payload the stubs would refuse or misread.
std::vector<uint8_t> BuildPayload(const Font& font, const std::vector<Glyph>& glyphs,
                                  const std::vector<uint8_t>& text);

// The parts of a payload taken as they are, for building broken ones on
// purpose: the count need not match the glyph bytes, and the result can be cut.
struct RawPayload {
  Font font;
  uint16_t count_field = 0;
  std::vector<uint8_t> glyph_bytes;
  std::vector<uint8_t> text;
  size_t keep_bytes = std::numeric_limits<size_t>::max();  // cut the result here
};
std::vector<uint8_t> BuildRawPayload(const RawPayload& raw);

// The size of the load image that the stub's MZ header states (whole pages
// plus the bytes of the last page). Throws PayloadError without a valid header.
size_t StatedImageSize(const std::vector<uint8_t>& stub);

// Throws PayloadError unless the stub is exactly the image its header
// states: anything behind it would shift the payload.
void CheckStubImage(const std::vector<uint8_t>& stub);

// The viewer version of the stub as docfile::ReadImage tells it (its help
// title, else the other stubs' image size): 110 or 130, or 0.
int NamedStubVersion(const std::vector<uint8_t>& stub);

// The stub, checked as above, followed at once by the payload.
std::vector<uint8_t> BuildDocument(const std::vector<uint8_t>& stub,
                                   const std::vector<uint8_t>& payload);
// The same with the payload BuildPayload makes of font, glyphs and text
// (and its checks), each part copied once: a converter making hundreds of
// volumes makes each one so. The stub is not checked again: it must be one
// CheckStubImage accepted (a converter checks it once, when it reads it).
std::vector<uint8_t> BuildDocument(const std::vector<uint8_t>& stub, const Font& font,
                                   const std::vector<Glyph>& glyphs,
                                   const std::vector<uint8_t>& text);

}  // namespace payload
