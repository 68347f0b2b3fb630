// format.h — the layout of a document executable, the same for both viewer
// versions: the MZ header fields the stubs and tools read, the settings
// record our link script adds to it, and the payload behind the image. The
// core, the simulated PC and the host tools all take it from here; only
// constants and constexpr arithmetic, so it compiles freestanding.
#pragma once
#include <stdint.h>

// --- The MZ header ---------------------------------------------------------
constexpr uint16_t kMzFixedHeaderBytes = 28;  // up to the relocation table offset
constexpr uint16_t kMzPageBytes = 512;
constexpr uint16_t kMzLastPageField = 0x02;    // bytes in the last page, 0: a whole page
constexpr uint16_t kMzPagesField = 0x04;       // pages, the last one counted
constexpr uint16_t kMzRelocationsField = 0x06;
constexpr uint16_t kMzHeaderParasField = 0x08;
constexpr uint16_t kMzMinAllocField = 0x0A;    // paragraphs needed beyond the load module
constexpr uint16_t kMzRelocTableField = 0x18;

// Our link script writes a 32-byte header without relocations whose last
// two words are the file positions of the saved settings' initial values:
// the Hercules register-2 value byte, then BackgroundColour and TextColour.
// Both versions' stubs carry them; only 1.30 writes there.
constexpr uint16_t kOwnHeaderBytes = 32;
constexpr uint16_t kSyncSettingField = 0x1C;
constexpr uint16_t kColourSettingField = 0x1E;
// The word DOS keeps for an overlay number, which it ignores in a program it
// runs, holds the payload's file offset: the size the link gave the file,
// the offset the stub has compiled in. The simulated PC and the tools take it
// from there, so a damaged size in the header moves the payload for none of
// them, as it moves it for no stub on DOS; 0 (other stubs) leaves the size
// the header states.
constexpr uint16_t kPayloadOffsetField = 0x1A;

// The file size an MZ header states, where the payload begins behind a stub
// that records no offset of its own: whole pages, the last holding
// `last_page` bytes unless that is 0. 0 for no pages.
constexpr uint32_t StatedFileBytes(uint16_t last_page, uint16_t pages) {
  if (pages == 0) return 0;
  return last_page ? (pages - 1u) * kMzPageBytes + last_page : pages * (uint32_t)kMzPageBytes;
}

// --- Other stubs -------------------------------------------------------------
// Stubs not built here, with their payload at a fixed file offset behind an
// image of exactly that size, and 1.30's settings at fixed file positions.
constexpr uint32_t kOtherPayloadOffset110 = 16560;
constexpr uint32_t kOtherPayloadOffset130 = 10832;
constexpr uint32_t kOtherSyncSetting130 = 10135;
constexpr uint32_t kOtherColourSetting130 = 10178;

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
