// line_index.cpp — the index of line starts, built in one pass over the text
// at start-up, and the far-address helpers for the text. Core (both targets).
//
// Each step finds the next line end with one string scan, so the cost is one
// comparison per text byte.
#include "payload/payload.h"

FarPtr LineIndex[kLineIndexEntries + 1];
uint16_t LineCount;

namespace {

constexpr uint16_t kMaxScan = 0xFFF0;  // bytes reachable from a normalised address

// 1.10: a line starts behind every CR LF pair, up to entry 2499.
void IndexCrLfLines(FarPtr text, uint16_t length) {
  uint16_t next = 2, pos = 0;
  LineIndex[1] = text;
  while (next < kLineIndexEntries && length >= 2 && pos <= length - 2) {
    uint16_t n = (uint16_t)(length - 1 - pos);  // candidates pos .. length - 2
    uint16_t k = FarFindByte(FarPtr{(uint16_t)(text.off + pos), text.seg}, '\r', n);
    if (k == n) break;
    uint16_t cr = (uint16_t)(pos + k);
    if (FarPeek(FarPtr{(uint16_t)(text.off + cr + 1), text.seg}) == '\n')
      LineIndex[next++] = FarPtr{(uint16_t)(text.off + cr + 2), text.seg};
    pos = (uint16_t)(cr + 1);
  }
  LineCount = (uint16_t)(next - 1);
}

// 1.30: every NUL opens a further entry, up to entry 7000; the entry opened
// by the last NUL points past the last line and is not counted.
void IndexNulLines(FarPtr start, uint32_t length) {
  uint16_t last = 1;
  uint32_t pos = 0;
  LineIndex[1] = start;
  while (pos < length && last < kLineIndexEntries) {
    uint32_t left = length - pos;
    uint16_t n = left > kMaxScan ? kMaxScan : (uint16_t)left;
    uint16_t k = FarFindByte(TextAddress(start, pos), 0, n);
    if (k == n) {
      pos += n;
      continue;
    }
    pos += (uint32_t)k + 1;
    LineIndex[++last] = TextAddress(start, pos);
  }
  LineCount = (uint16_t)(last - 1);
}

}  // namespace

void BuildLineIndex(FarPtr text, uint32_t length) {
  if constexpr (kVersion == 110) IndexCrLfLines(text, (uint16_t)length);
  else IndexNulLines(text, length);
}

FarPtr TextAddress(FarPtr start, uint32_t offset) { return FarAdvance(start, offset); }

uint8_t TextByte(FarPtr start, uint32_t offset) { return FarPeek(TextAddress(start, offset)); }

uint16_t CopyLine(FarPtr src, void* dst, uint16_t max) {
  uint16_t k = FarFindByte(src, 0, max);
  uint16_t n = (k < max) ? (uint16_t)(k + 1) : max;
  FarToNear(dst, src, n);
  return n;
}
