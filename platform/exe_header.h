// exe_header.h — the header of the program's executable as DOS and the
// stubs read it: the MZ header fields, the record our link script
// (platform/dos/dos.ld) adds to it, and the images of other stubs. The
// simulated PC reads a program's image facts from it as the link computes
// them on DOS; payload/format.h adds the payload behind the image. Platform
// boundary; only constants and constexpr arithmetic, the same for both
// versions.
#pragma once
#include <stdint.h>

// --- The MZ header ---------------------------------------------------------
constexpr uint16_t kMzFixedHeaderBytes = 28;  // up to the relocation table offset
constexpr uint16_t kMzPageBytes = 512;
constexpr uint16_t kMzLastPageField = 0x02;  // bytes in the last page, 0: a whole page
constexpr uint16_t kMzPagesField = 0x04;     // pages, the last one counted
constexpr uint16_t kMzRelocationsField = 0x06;
constexpr uint16_t kMzHeaderParasField = 0x08;
constexpr uint16_t kMzMinAllocField = 0x0A;  // paragraphs needed beyond the load module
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
