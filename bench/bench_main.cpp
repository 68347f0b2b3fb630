// bench_main.cpp — the DOS benchmark: the viewer's own core code, linked as
// in the stub of its version, timed with the interval timer on the machine
// it runs on. Like a stub it reads the payload behind its own image.
//
// Usage: BENCHnnn.EXE LETTERS, the letters naming the adapters to time (V
// VGA, E EGA, C CGA, H Hercules). It loads and indexes the document, then
// for each adapter enters its graphics mode and times the redraw of three
// pages (full lines, prose, double-width), a one-line scroll (Down), and
// the help overlay opened and closed. The
// results go to standard output after text mode is back, one line each:
//   NAME MIN MAX RUNS   timer counts (1193182 a second) of the fastest and
//                       the slowest of RUNS runs
//   fact NAME VALUE     sizes the figures depend on (text bytes, lines, rows)
#include "bench/pit_timer.h"
#include "display/display.h"
#include "payload/payload.h"
#include "viewer/viewer.h"

namespace {

constexpr uint8_t kRuns = 5;

char g_report[1536];
uint16_t g_used;

void Put(const char* s) {
  while (*s && g_used + 1u < sizeof g_report) g_report[g_used++] = *s++;
}

void PutNumber(uint32_t v) {
  char digits[11];
  uint8_t n = 0;
  do {
    digits[n++] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  char one[2] = {0, 0};
  while (n) {
    one[0] = digits[--n];
    Put(one);
  }
}

void PutLine(const char* name, const char* suffix, uint32_t a, const uint32_t* b, uint32_t c) {
  Put(name);
  if (*suffix) {  // the adapter's name, as the host tools give it
    Put(".");
    Put(suffix);
  }
  Put(" ");
  PutNumber(a);
  if (b) {
    Put(" ");
    PutNumber(*b);
    Put(" ");
    PutNumber(c);
  }
  Put("\r\n");
}

void Fact(const char* name, const char* suffix, uint32_t v) {
  Put("fact ");
  PutLine(name, suffix, v, nullptr, 0);
}

// Runs `step` kRuns times and reports the fastest and slowest run.
template <typename Step>
void Time(const char* name, const char* suffix, Step step) {
  uint32_t best = 0xFFFFFFFFu, worst = 0;
  for (uint8_t i = 0; i < kRuns; ++i) {
    uint32_t start = ReadPitClock();
    step();
    uint32_t took = ReadPitClock() - start;
    if (took < best) best = took;
    if (took > worst) worst = took;
  }
  PutLine(name, suffix, best, &worst, kRuns);
}

// One key word into the BIOS keyboard buffer (0040:001E to 003D, head at
// 001A, tail at 001C), as the keyboard interrupt would put it there.
void StuffKey(uint16_t key) {
  asm volatile("cli");
  uint16_t tail = FarPeekWord(MakeFar(0x40, 0x1C));
  FarPokeWord(MakeFar(0x40, tail), key);
  tail = (uint16_t)(tail + 2);
  if (tail >= 0x3E) tail = 0x1E;
  FarPokeWord(MakeFar(0x40, 0x1C), tail);
  asm volatile("sti");
}

// The text length as the loader computes it, cut to 1.10's limit.
uint32_t TextLength() {
  OpenOwnFile();
  uint32_t length =
      GetFileLength() - PayloadFileOffset() - kFontBytes - (uint16_t)(GlyphCount * kGlyphBytes) - 2;
  CloseFile();
  if (kVersion == 110 && length > 65535) length = 65535;
  return length;
}

// The pages timed: lines of 80 full cells, wrapped prose with short and
// blank lines, double-width glyphs only (see bench.py).
struct PageOfLines {
  const char* name;
  int16_t first;  // its top line
};
constexpr PageOfLines kPages[] = {{"page", 1}, {"prose", 101}, {"wide", 201}};

void TimeAdapter(const AdapterEntry& a) {
  AdapterKind = a.kind;
  EnterGraphicsMode();
  PageRows = RowsPerPage();
  DrawStatusLine();
  PageEnd = (int16_t)(PageRows + 1);
  Fact("rows", a.name, (uint32_t)PageRows);
  for (const PageOfLines& p : kPages) {
    PageEnd = (int16_t)(p.first + PageRows);
    if constexpr (kVersion == 110)
      Time(p.name, a.name, [] { DrawPage(); });
    else
      Time(p.name, a.name, [] { RedrawPage(); });
  }
  PageEnd = (int16_t)(PageRows + 1);
  // Down as the key loop follows it: 1.10 at once, 1.30 once no key waits,
  // from the page it drew for the key before.
  if constexpr (kVersion == 110) {
    Time("scroll", a.name, [] { FollowKey(kKeyDown); });
  } else {
    RedrawPage();
    Time("scroll", a.name, [] {
      MoveView(kKeyDown);
      ShowPage();
    });
  }
  Time("help", a.name, [] {
    StuffKey(kKeyEsc);
    HelpOverlay();
  });
  LeaveGraphicsMode();
}

}  // namespace

void ProgramMain() {
  StartPitTimer();
  Time("load", "", [] {
    LoadPayload();
    ReleasePayload();
  });
  // The time to the first page on VGA, as a stub starts: the load, the mode
  // entry, the status line, the index as far as the page needs it (1.10: all
  // of it at the load) and the page.
  Time("first", "", [] {
    LoadPayload(false);
    AdapterKind = kVga;
    EnterGraphicsMode();
    PageRows = RowsPerPage();
    DrawStatusLine();
    if constexpr (kVersion == 130) IndexLinesTo((uint16_t)PageRows);
    PageEnd = (int16_t)(PageRows + 1);
    RedrawPage();
    ReleasePayload();
  });
  LeaveGraphicsMode();
  LoadPayload();
  const uint32_t length = TextLength();
  const FarPtr text = LineIndex[1];
  Fact("text", "", length);
  Fact("lines", "", LineCount);
  Time("index", "", [&] { BuildLineIndex(text, length); });
  for (const char* p = FirstArgument(); *p; ++p)
    for (const AdapterEntry& a : kAdapters)
      if ((*p | 0x20) == (a.letter | 0x20)) TimeAdapter(a);
  StopPitTimer();
  g_report[g_used] = 0;
  WriteConsoleText(g_report, false);
  EndProgram(0);
}
