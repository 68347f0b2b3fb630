// format.h — the layout of a document executable, the same for both viewer
// versions: the executable's header (platform/exe_header.h) and the payload
// behind the image. The core and the host tools take it from here; only
// constants and constexpr arithmetic, so it compiles freestanding.
#pragma once
#include <stdint.h>

#include "platform/exe_header.h"

// --- The payload ---------------------------------------------------------------
constexpr uint8_t kCellRows = 15;            // pixel rows of every character cell
constexpr uint16_t kFontCells = 256;         // one single-width cell per byte value
constexpr uint16_t kFontBytes = 3840;        // 256 cells of 15 rows, one byte a row
constexpr uint8_t kCountBytes = 2;           // the glyph count, little-endian
constexpr uint8_t kGlyphBytes = 30;          // 15 rows of two bytes, left byte first
constexpr uint16_t kMaxGlyphs = 2184;        // 30 x N is taken in 16 bits
constexpr uint8_t kFirstLeadByte = 0xA1;     // lead and trail bytes of a glyph code
constexpr uint8_t kLastLeadByte = 0xF0;
constexpr uint8_t kCodesPerLead = 80;        // trail bytes 0xA1 to 0xF0
constexpr uint16_t kMaxGlyphCodes = 6400;    // 80 x 80
constexpr uint32_t kMaxText110Bytes = 65535; // 1.10 holds its text in one block
constexpr uint16_t kMaxLines110 = 2499;      // lines each viewer indexes
constexpr uint16_t kMaxLines130 = 6999;

static_assert(kFontBytes == kFontCells * kCellRows, "one byte per cell row");
static_assert(kMaxGlyphCodes == kCodesPerLead * kCodesPerLead, "80 lead and 80 trail values");
static_assert(kMaxGlyphs * kGlyphBytes < 65536 && (kMaxGlyphs + 1) * kGlyphBytes >= 65536,
              "the most glyphs whose bytes a 16-bit size holds");

constexpr bool IsLeadByte(uint8_t b) { return b >= kFirstLeadByte && b <= kLastLeadByte; }
