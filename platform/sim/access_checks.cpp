// access_checks.cpp — the checking mode of the simulated PC for hostile
// input: which bytes the program may read and write, and what happens when
// it touches any other. The program's own areas (BIOS data, prefix,
// environment, its memory control block) are laid down at each load, the
// framebuffer of the adapter's mode now is found from the PC's state at each
// access, and the heap blocks are registered by whoever watches the program
// allocate them. Host side of the platform boundary.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "access_map.h"

namespace sim {

// Zeroed at start; Reset zeroes them again where they were set.
uint8_t g_allowed[kMemoryBytes];
uint8_t g_limit[kWindowBytes];

namespace {

constexpr uint32_t kBdaStart = 0x400, kBdaEnd = 0x500;
constexpr uint32_t kCursorWord = 0x450;  // cursor of display page 0
constexpr uint32_t kPspBytes = 256;
constexpr uint32_t kMcbBytes = 16;
constexpr uint32_t kCgaBytes = 16384;
constexpr uint32_t kHerculesPageBytes = 32768;
constexpr uint32_t kMonoTextBytes = 4096;
constexpr uint32_t kRowBytes = 80;

uint32_t At(uint16_t seg) { return (uint32_t)seg << 4; }

// The framebuffer the adapter shows now; empty in a colour text mode.
FramebufferSpan ShownFramebuffer() {
  if (pc.machine == Machine::kHercules) {
    if (!HerculesGraphicsShown()) return {kMonoWindow, kMonoWindow + kMonoTextBytes, kTextPage};
    bool page1 = (pc.herc.mode_control & kModePage1) && (pc.herc.config & kConfigEnablePage1);
    uint32_t base = page1 ? kColourWindow : kMonoWindow;
    return {base, base + kHerculesPageBytes, 4};
  }
  if (pc.machine == Machine::kMda || !pc.video.mode_set) return {};
  switch (pc.video.mode) {
    case 0x06: return {kColourWindow, kColourWindow + kCgaBytes, 2};
    case 0x10:
      return HasPlanes() ? FramebufferSpan{kEgaWindow, kEgaWindow + 350 * kRowBytes, 0}
                         : FramebufferSpan{};
    case 0x12:
      return HasPlanes() ? FramebufferSpan{kEgaWindow, kEgaWindow + 480 * kRowBytes, 0}
                         : FramebufferSpan{};
    default: return {};
  }
}

// The part of [start, end) outside the adapter windows, as at most two spans.
void ForEachOutsideWindows(uint32_t start, uint32_t end, void (*f)(uint32_t, uint32_t, uint8_t),
                           uint8_t v) {
  end = std::min(end, kMemoryBytes);
  if (start < std::min(end, kEgaWindow)) f(start, std::min(end, kEgaWindow), v);
  if (std::max(start, kWindowsEnd) < end) f(std::max(start, kWindowsEnd), end, v);
}

void OrAllowed(uint32_t start, uint32_t end, uint8_t v) {
  for (uint32_t a = start; a < end; ++a) g_allowed[a] |= v;
}
void ZeroAllowed(uint32_t start, uint32_t end, uint8_t) {
  std::fill(g_allowed + start, g_allowed + end, 0);
}

void Mark(const AllowedRange& r) {
  ForEachOutsideWindows(r.start, r.end, OrAllowed, r.write ? kMayRead | kMayWrite : kMayRead);
}

// Zeroes the map where `gone` lay and marks again what other ranges still
// allow there.
void Unmark(const std::vector<AllowedRange>& gone) {
  for (const AllowedRange& r : gone) ForEachOutsideWindows(r.start, r.end, ZeroAllowed, 0);
  for (const std::vector<AllowedRange>* list : {&pc.checks.ranges, &pc.checks.program_areas})
    for (const AllowedRange& r : *list)
      for (const AllowedRange& g : gone)
        if (r.start < g.end && g.start < r.end) Mark(r);
}

void SetLimit(const std::vector<AccessRange>& ranges, uint8_t v) {
  for (const AccessRange& r : ranges) {
    uint64_t start = std::max<uint64_t>(r.linear, kEgaWindow);
    uint64_t end = std::min<uint64_t>((uint64_t)r.linear + r.bytes, kWindowsEnd);
    if (start < end) std::fill(g_limit + (start - kEgaWindow), g_limit + (end - kEgaWindow), v);
  }
}

void PrintSegmented(uint32_t a) {
  std::fprintf(stderr, "%04" PRIX32 ":%04" PRIX32 " (%05" PRIX32 ")", a >> 4, a & 15, a);
}

void PrintRanges(const std::vector<AllowedRange>& ranges) {
  for (const AllowedRange& r : ranges)
    std::fprintf(stderr, "  %s %05" PRIX32 "-%05" PRIX32 "\n",
                 r.write ? "read/write" : "read      ", r.start, r.end);
}

void AbortOnFault(const AccessFault& f) {
  std::fprintf(stderr, "sim: the program %s ", f.write ? "wrote" : "read");
  PrintSegmented(f.linear);
  std::fprintf(stderr, ", outside every range allowed for it\n");
  FramebufferSpan fb = ShownFramebuffer();
  std::fprintf(stderr, "  framebuffer shown: %05" PRIX32 "-%05" PRIX32 "\n", fb.start, fb.end);
  PrintRanges(pc.checks.program_areas);
  PrintRanges(pc.checks.ranges);
  if (pc.checks.writes_limited) {
    std::fprintf(stderr,
                 "  writes into the windows limited to %zu ranges:", pc.checks.write_limit.size());
    for (const AccessRange& r : pc.checks.write_limit)
      std::fprintf(stderr, " %05" PRIX32 "+%" PRIu32, r.linear, r.bytes);
    std::fprintf(stderr, "\n");
  }
  if (pc.checks.cells_limited) {
    const CellRect& c = pc.checks.cells;
    std::fprintf(stderr, "  writes into the framebuffer limited to columns %d-%d of rows %d-%d\n",
                 c.column0, c.column1 - 1, c.row0, c.row1 - 1);
  }
  std::abort();
}

void Allow(uint32_t linear, uint32_t bytes, bool write) {
  if (!bytes) return;
  AllowedRange r{linear, linear + bytes, write};
  pc.checks.ranges.push_back(r);
  Mark(r);
}

}  // namespace

// Read only, as DOS leaves them to the program: the BIOS data area, the
// prefix, the environment as its memory control block sizes it, and the
// program's own memory control block (its size after a resize); of the BIOS
// data only the cursor word of page 0 may be written.
void AllowProgramAreas() {
  std::vector<AllowedRange> areas{{kBdaStart, kBdaEnd, false},
                                  {kCursorWord, kCursorWord + 2, true}};
  const uint32_t psp = At(pc.process.setup.psp_seg);
  areas.push_back({psp, psp + kPspBytes, false});
  areas.push_back({psp - kMcbBytes, psp, false});
  if (uint16_t env = pc.process.env_seg) {
    uint32_t env_bytes = (uint32_t)RamWord(At((uint16_t)(env - 1)) + 3) << 4;
    areas.push_back({At(env), At(env) + env_bytes, false});
  }
  std::vector<AllowedRange> old = std::move(pc.checks.program_areas);
  pc.checks.program_areas = areas;
  Unmark(old);
  for (const AllowedRange& r : areas) Mark(r);
}

void ForgetAccessChecks() {
  for (const std::vector<AllowedRange>* list : {&pc.checks.ranges, &pc.checks.program_areas})
    for (const AllowedRange& r : *list) ForEachOutsideWindows(r.start, r.end, ZeroAllowed, 0);
  SetLimit(pc.checks.write_limit, 0);
}

void StartAccessChecks() {
  pc.checks.on = true;
  if (pc.process.env_seg) AllowProgramAreas();
}
bool AccessChecksOn() { return pc.checks.on; }
void AllowRead(uint32_t linear, uint32_t bytes) { Allow(linear, bytes, false); }
void AllowReadWrite(uint32_t linear, uint32_t bytes) { Allow(linear, bytes, true); }

void Disallow(uint32_t linear) {
  std::vector<AllowedRange>& rs = pc.checks.ranges;
  std::vector<AllowedRange> gone;
  for (size_t i = rs.size(); i-- > 0;) {
    if (rs[i].start != linear) continue;
    gone.push_back(rs[i]);
    rs.erase(rs.begin() + (std::ptrdiff_t)i);
  }
  Unmark(gone);
}

void LimitWrites(const std::vector<AccessRange>& ranges) {
  std::vector<AccessRange> sorted;
  for (const AccessRange& r : ranges)
    if (r.bytes) sorted.push_back(r);
  std::sort(sorted.begin(), sorted.end(),
            [](const AccessRange& x, const AccessRange& y) { return x.linear < y.linear; });
  std::vector<AccessRange>& merged = pc.checks.write_limit;
  SetLimit(merged, 0);
  merged.clear();
  for (const AccessRange& r : sorted) {
    uint64_t end = (uint64_t)r.linear + r.bytes;
    if (!merged.empty() && r.linear <= merged.back().linear + (uint64_t)merged.back().bytes) {
      uint64_t joined =
          std::max<uint64_t>(end, merged.back().linear + (uint64_t)merged.back().bytes);
      merged.back().bytes = (uint32_t)(joined - merged.back().linear);
    } else {
      merged.push_back(r);
    }
  }
  SetLimit(merged, 1);
  pc.checks.writes_limited = true;
}

void LimitWritesToCells(const CellRect& cells) {
  pc.checks.cells = cells;
  pc.checks.cells_limited = true;
}

void ClearWriteLimit() {
  SetLimit(pc.checks.write_limit, 0);
  pc.checks.writes_limited = false;
  pc.checks.write_limit.clear();
  pc.checks.cells_limited = false;
}

void SetAccessFaultHandler(std::function<void(const AccessFault&)> handler) {
  pc.checks.on_fault = std::move(handler);
}

void LearnFramebuffer() {
  pc.checks.framebuffer = ShownFramebuffer();
  pc.checks.framebuffer_known = true;
}

void FramebufferChanged() { pc.checks.framebuffer_known = false; }

void ReportFault(uint32_t linear, bool write) {
  AccessFault fault{write, linear};
  if (pc.checks.on_fault)
    pc.checks.on_fault(fault);
  else
    AbortOnFault(fault);
}

void CheckAccess(uint32_t linear, bool write) { Check(linear, write); }

}  // namespace sim
