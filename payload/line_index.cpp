// line_index.cpp — the index of line starts, built in one pass over the text
// (1.30: in steps, as far as the viewer needs it), and the far-address
// helpers for the text. Core (both targets).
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
// by the last NUL points past the last line and is not counted. The index
// grows in steps from where the last one stopped, so the first page can be
// shown before the whole text is scanned: LineCount counts the lines whose
// end has been found. IndexLeft bytes from IndexWindow, a normalised address,
// are still to be scanned.
FarPtr IndexWindow;
uint32_t IndexLeft;

}  // namespace

// Scans of up to kMaxScan bytes, each storing at most the line starts still
// wanted.
void IndexLinesTo(uint16_t count) {
  if (count > kLineIndexEntries - 1) count = kLineIndexEntries - 1;
  while (LineCount < count && IndexLeft) {
    uint16_t n = IndexLeft > kMaxScan ? kMaxScan : (uint16_t)IndexLeft, scanned;
    LineCount = (uint16_t)(LineCount + FarFindEvery(IndexWindow, n, 0, &LineIndex[LineCount + 2],
                                                    (uint16_t)(count - LineCount), scanned));
    IndexWindow = FarAdvance(IndexWindow, scanned);
    IndexLeft -= scanned;
  }
}

void StartLineIndex(FarPtr text, uint32_t length) {
  if constexpr (kVersion == 110) {
    IndexCrLfLines(text, (uint16_t)length);
  } else {
    LineIndex[1] = text;
    LineCount = 0;
    IndexWindow = TextAddress(text, 0);
    IndexLeft = length;
  }
}

void BuildLineIndex(FarPtr text, uint32_t length) {
  StartLineIndex(text, length);
  FinishLineIndex();
}

FarPtr TextAddress(FarPtr start, uint32_t offset) { return FarAdvance(start, offset); }

uint8_t TextByte(FarPtr start, uint32_t offset) { return FarPeek(TextAddress(start, offset)); }

uint16_t CopyLine(FarPtr src, void* dst, uint16_t max) {
  uint16_t k = FarFindByte(src, 0, max);
  uint16_t n = (k < max) ? (uint16_t)(k + 1) : max;
  FarToNear(dst, src, n);
  return n;
}
