// payload.h — the document appended to the stub: its layout, and what the
// loader keeps of it in memory for the rest of the run. Core (both targets).
#pragma once
#include <stdint.h>

#include "platform/platform.h"

constexpr uint16_t kFontBytes = 3840;      // 256 cells of 15 rows
constexpr uint8_t kCellRows = 15;
constexpr uint8_t kGlyphBytes = 30;        // 15 rows of two bytes
constexpr uint8_t kFirstLeadByte = 0xA1;
constexpr uint8_t kLastLeadByte = 0xF0;
constexpr uint8_t kCodesPerLead = 80;      // trail bytes 0xA1 to 0xF0
constexpr uint16_t kTextBlockBytes = 64000;  // 1.30 reads its text in blocks of this size
constexpr uint8_t kMaxTextBlocks = 20;

// Entries of the line index, numbered from 1; the last entry is never counted.
constexpr uint16_t kLineIndexEntries = (kVersion == 110) ? 2500 : 7000;

extern FarPtr FontBlock;      // 3840 bytes, the cell of byte c at 15 * c
extern FarPtr GlyphTable;     // glyph i at 30 * i
extern uint16_t GlyphCount;   // glyphs actually loaded; codes at or past it have no bitmap
extern FarPtr LineIndex[kLineIndexEntries + 1];
extern uint16_t LineCount;
extern FarPtr TextBlocks[kMaxTextBlocks + 1];  // 1.30, numbered from 1

// 1.30 indexes this many entries before the first page: more than the
// first page of any adapter shows (30 lines), so FirstPageEnd comes out as
// with the whole index.
constexpr uint16_t kFirstPageEntries = 64;

// With `first_entries` below the index size (1.30), the line index holds
// only that many entries when the load returns (or all the text has, if
// fewer), and IndexMoreLines or FinishLineIndex go on with it.
void LoadPayload(uint16_t first_entries = kLineIndexEntries);
void BuildLineIndex(FarPtr text, uint32_t length);
void StartLineIndex(FarPtr text, uint32_t length, uint16_t entries);
// 1.30: one scan window more of an index not yet complete, false when it
// is; and the rest of it at once. LineCount follows what is indexed.
bool IndexMoreLines();
void FinishLineIndex();
// 1.30: rings the bell, says "Not enough memory !!" and ends; a request of 0
// bytes does nothing.
void HeapFailureHook(uint32_t bytes);

FarPtr TextAddress(FarPtr start, uint32_t offset);
uint8_t TextByte(FarPtr start, uint32_t offset);
// Copies from src until a NUL has been copied or max bytes have; returns the
// count copied.
uint16_t CopyLine(FarPtr src, void* dst, uint16_t max);
