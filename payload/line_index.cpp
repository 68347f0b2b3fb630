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
// The CRs at positions 0 to length - 2 are the candidates.
void IndexCrLfLines(FarPtr text, uint16_t length) {
  uint16_t next = 2, scanned;
  LineIndex[1] = text;
  if (length >= 2)
    next = (uint16_t)(next + FarFindEveryPair(text, (uint16_t)(length - 1), '\r', '\n',
                                              &LineIndex[2], kLineIndexEntries - 2, scanned));
  LineCount = (uint16_t)(next - 1);
}

// 1.30: every NUL opens a further entry, up to entry 7000; the entry opened
// by the last NUL points past the last line and is not counted.
// The text is scanned in windows of up to kMaxScan bytes from a normalised
// address, each with one call that stores the line starts it finds.
void IndexNulLines(FarPtr start, uint32_t length) {
  uint16_t last = 1;
  LineIndex[1] = start;
  FarPtr window = TextAddress(start, 0);
  for (uint32_t left = length; left && last < kLineIndexEntries;) {
    uint16_t n = left > kMaxScan ? kMaxScan : (uint16_t)left, scanned;
    last = (uint16_t)(last + FarFindEvery(window, n, 0, &LineIndex[last + 1],
                                          (uint16_t)(kLineIndexEntries - last), scanned));
    window = FarAdvance(window, scanned);
    left -= scanned;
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
