// line_index.cpp — the index of line starts, built in one pass over the text
// (1.30 may build it in steps), and the far-address helpers for the text.
// Core (both targets).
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
// address, each with one call that stores the line starts it finds. The
// scan can stop at any entry and go on from there later: where it stands
// is kept here.
FarPtr g_window;   // the next byte to scan
uint32_t g_left;   // bytes not yet scanned
uint16_t g_last;   // the last entry stored

void StartNulLines(FarPtr start, uint32_t length) {
  g_last = 1;
  LineIndex[1] = start;
  g_window = TextAddress(start, 0);
  g_left = length;
  LineCount = 0;
}

// One window more, storing entries up to `entries` at most; false when
// nothing was left to do.
bool ScanWindow(uint16_t entries) {
  if (!g_left || g_last >= entries) return false;
  uint16_t n = g_left > kMaxScan ? kMaxScan : (uint16_t)g_left, scanned;
  g_last = (uint16_t)(g_last + FarFindEvery(g_window, n, 0, &LineIndex[g_last + 1],
                                            (uint16_t)(entries - g_last), scanned));
  g_window = FarAdvance(g_window, scanned);
  g_left -= scanned;
  LineCount = (uint16_t)(g_last - 1);
  return true;
}

void IndexNulLinesUpTo(uint16_t entries) {
  while (ScanWindow(entries)) {
  }
}

}  // namespace

void BuildLineIndex(FarPtr text, uint32_t length) {
  StartLineIndex(text, length, kLineIndexEntries);
}

void StartLineIndex(FarPtr text, uint32_t length, uint16_t entries) {
  if constexpr (kVersion == 110) {
    IndexCrLfLines(text, (uint16_t)length);
  } else {
    StartNulLines(text, length);
    IndexNulLinesUpTo(entries);
  }
}

bool IndexMoreLines() { return ScanWindow(kLineIndexEntries); }

void FinishLineIndex() { IndexNulLinesUpTo(kLineIndexEntries); }

FarPtr TextAddress(FarPtr start, uint32_t offset) { return FarAdvance(start, offset); }

uint8_t TextByte(FarPtr start, uint32_t offset) { return FarPeek(TextAddress(start, offset)); }

uint16_t CopyLine(FarPtr src, void* dst, uint16_t max) {
  uint16_t k = FarFindByte(src, 0, max);
  uint16_t n = (k < max) ? (uint16_t)(k + 1) : max;
  FarToNear(dst, src, n);
  return n;
}
