// payload.h — the document appended to the stub: its layout, and what the
// loader keeps of it in memory for the rest of the run. Core (both targets).
#pragma once
#include <stdint.h>

#include "payload/format.h"
#include "platform/platform.h"

constexpr uint16_t kTextBlockBytes = 64000;  // 1.30 reads its text in blocks of this size
constexpr uint8_t kMaxTextBlocks = 20;

// Entries of the line index, numbered from 1; the last entry is never counted.
constexpr uint16_t kLineIndexEntries = ((kVersion == 110) ? kMaxLines110 : kMaxLines130) + 1;

extern FarPtr FontBlock;      // 3840 bytes, the cell of byte c at 15 * c
extern FarPtr GlyphTable;     // glyph i at 30 * i
extern uint16_t GlyphCount;   // glyphs actually loaded; codes at or past it have no bitmap
extern FarPtr LineIndex[kLineIndexEntries + 1];
extern uint16_t LineCount;
extern FarPtr TextBlocks[kMaxTextBlocks + 1];  // numbered from 1; 1.10 has one

// 1.30 without `whole_index` indexes no line yet: IndexLinesTo then extends
// the index as the viewer needs it.
void LoadPayload(bool whole_index = true);
// The reading part of LoadPayload, without the line index: the font, the
// glyphs and the text into memory (ending the program as LoadPayload does);
// returns the text's length and sets *text to its first byte.
uint32_t ReadPayload(FarPtr* text);
// Gives back what ReadPayload allocated, newest block first; nothing else
// may have been allocated after it.
void ReleasePayload();
void BuildLineIndex(FarPtr text, uint32_t length);
// 1.10 indexes the whole text here, 1.30 only sets out. A C name: the
// differential fuzz target wraps it to see the text the loader found.
extern "C" void StartLineIndex(FarPtr text, uint32_t length);
// 1.30: until LineCount reaches `count` or the index is complete.
void IndexLinesTo(uint16_t count);
inline void FinishLineIndex() {
  if constexpr (kVersion == 130) IndexLinesTo(0xFFFF);
}
// 1.30: rings the bell, says "Not enough memory !!" and ends; a request of 0
// bytes does nothing.
void HeapFailureHook(uint32_t bytes);

FarPtr TextAddress(FarPtr start, uint32_t offset);
uint8_t TextByte(FarPtr start, uint32_t offset);
// Copies from src until a NUL has been copied or max bytes have; returns the
// count copied.
uint16_t CopyLine(FarPtr src, void* dst, uint16_t max);
