// entries.cpp — the menu's table of contents: the payload's text read as
// the viewer reads it, each line one volume's entry. The lines are found by
// walking the text from its start, which costs one scan over a few
// kilobytes per page and keeps no index in the memory the menu holds while
// a volume runs. Core (both targets).
#include "menu/menu.h"
#include "payload/payload.h"

int16_t EntryCount;

namespace {

constexpr uint8_t kEnd = (uint8_t)kLineEnd;
constexpr int16_t kMaxEntries = 9999;  // four digits in the status line
constexpr uint16_t kLongestScan = 65520;

FarPtr g_text;
uint32_t g_length;

// Bytes from `p` to the text's end (p inside the text).
uint32_t BytesLeft(FarPtr p) { return g_length - (Linear(p) - Linear(g_text)); }

// Where the line end of the line at p lies, as a count of bytes from p; at
// least BytesLeft(p) when the text ends first.
uint32_t LineLength(FarPtr p) {
  uint32_t left = BytesLeft(p);
  uint16_t n = left < kLongestScan ? (uint16_t)left : kLongestScan;
  return FarFindByte(p, kEnd, n);
}

}  // namespace

// Every line end counts one entry: 1.10's CR (the LF behind it belongs to
// the next line's start), 1.30's NUL; bytes behind the last one are no entry.
void ReadEntries() {
  g_length = ReadPayload(&g_text);
  EntryCount = 0;
  for (FarPtr p = g_text; BytesLeft(p) > 0 && EntryCount < kMaxEntries;) {
    uint32_t n = LineLength(p);
    if (n >= BytesLeft(p)) break;
    ++EntryCount;
    p = NextEntry(p);
  }
}

FarPtr NextEntry(FarPtr entry) {
  uint32_t step = LineLength(entry) + 1;
  if constexpr (kVersion == 110) ++step;  // the LF
  uint32_t left = BytesLeft(entry);
  return FarAdvance(entry, step < left ? step : left);
}

FarPtr EntryAt(int16_t k) {
  FarPtr p = g_text;
  for (int16_t i = 1; i < k; ++i) p = NextEntry(p);
  return p;
}
