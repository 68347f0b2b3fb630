// access_checks.cpp — the checking mode of the simulated PC for hostile
// input: which bytes the program may read and write, and what happens when
// it touches any other. The program's own areas (BIOS data, prefix,
// environment) and the framebuffer of the adapter's mode now are found from
// the PC's state at each access; the heap blocks are registered by whoever
// watches the program allocate them. Host side of the platform boundary.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "pc.h"

namespace sim {

namespace {

constexpr uint32_t kBdaStart = 0x400, kBdaEnd = 0x500;
constexpr uint32_t kCursorWord = 0x450;  // cursor of display page 0
constexpr uint32_t kPspBytes = 256;
constexpr uint32_t kCgaBytes = 16384;
constexpr uint32_t kHerculesPageBytes = 32768;
constexpr uint32_t kMonoTextBytes = 4096;
constexpr uint32_t kRowBytes = 80;

struct Span {
  uint32_t start, end;
  bool Holds(uint32_t a) const { return a >= start && a < end; }
};

uint32_t At(uint16_t seg) { return (uint32_t)seg << 4; }

// The framebuffer the adapter shows now; empty in a colour text mode.
Span ShownFramebuffer() {
  if (pc.machine == Machine::kHercules) {
    if (!HerculesGraphicsShown()) return {kMonoWindow, kMonoWindow + kMonoTextBytes};
    bool page1 = (pc.herc.mode_control & kModePage1) && (pc.herc.config & kConfigEnablePage1);
    uint32_t base = page1 ? kColourWindow : kMonoWindow;
    return {base, base + kHerculesPageBytes};
  }
  if (pc.machine == Machine::kMda || !pc.video.mode_set) return {0, 0};
  switch (pc.video.mode) {
    case 0x06: return {kColourWindow, kColourWindow + kCgaBytes};
    case 0x10: return HasPlanes() ? Span{kEgaWindow, kEgaWindow + 350 * kRowBytes} : Span{0, 0};
    case 0x12: return HasPlanes() ? Span{kEgaWindow, kEgaWindow + 480 * kRowBytes} : Span{0, 0};
    default: return {0, 0};
  }
}

// The prefix and, once the program is loaded, its environment block as its
// memory control block sizes it.
bool InProgramAreas(uint32_t a) {
  uint32_t psp = At(pc.process.setup.psp_seg);
  if (a >= psp && a < psp + kPspBytes) return true;
  uint16_t env = pc.process.env_seg;
  if (env == 0) return false;
  uint32_t env_bytes = (uint32_t)RamWord(At((uint16_t)(env - 1)) + 3) << 4;
  return a >= At(env) && a < At(env) + env_bytes;
}

// The limit is kept sorted and without overlaps, so one binary search
// finds the only range that can hold the byte.
bool InWriteLimit(uint32_t a) {
  const std::vector<AccessRange>& rs = pc.checks.write_limit;
  auto after = std::upper_bound(rs.begin(), rs.end(), a,
                                [](uint32_t v, const AccessRange& r) { return v < r.linear; });
  return after != rs.begin() && a - (after - 1)->linear < (after - 1)->bytes;
}

bool Allowed(uint32_t a, bool write) {
  if (write && pc.checks.writes_limited && !InWriteLimit(a)) return false;
  if (a >= kEgaWindow && a < kWindowsEnd) return ShownFramebuffer().Holds(a);
  for (const AllowedRange& r : pc.checks.ranges)
    if (a >= r.start && a < r.end && (r.write || !write)) return true;
  if (write) return a == kCursorWord || a == kCursorWord + 1;
  return (a >= kBdaStart && a < kBdaEnd) || InProgramAreas(a);
}

void PrintSegmented(uint32_t a) {
  std::fprintf(stderr, "%04" PRIX32 ":%04" PRIX32 " (%05" PRIX32 ")", a >> 4, a & 15, a);
}

void AbortOnFault(const AccessFault& f) {
  std::fprintf(stderr, "sim: the program %s ", f.write ? "wrote" : "read");
  PrintSegmented(f.linear);
  std::fprintf(stderr, ", outside every range allowed for it\n");
  Span fb = ShownFramebuffer();
  std::fprintf(stderr, "  framebuffer shown: %05" PRIX32 "-%05" PRIX32 "\n", fb.start, fb.end);
  for (const AllowedRange& r : pc.checks.ranges)
    std::fprintf(stderr, "  %s %05" PRIX32 "-%05" PRIX32 "\n",
                 r.write ? "read/write" : "read      ", r.start, r.end);
  if (pc.checks.writes_limited) {
    std::fprintf(stderr, "  writes limited to %zu ranges:", pc.checks.write_limit.size());
    for (const AccessRange& r : pc.checks.write_limit)
      std::fprintf(stderr, " %05" PRIX32 "+%" PRIu32, r.linear, r.bytes);
    std::fprintf(stderr, "\n");
  }
  std::abort();
}

void Allow(uint32_t linear, uint32_t bytes, bool write) {
  if (bytes) pc.checks.ranges.push_back(AllowedRange{linear, linear + bytes, write});
}

}  // namespace

void StartAccessChecks() { pc.checks.on = true; }
bool AccessChecksOn() { return pc.checks.on; }
void AllowRead(uint32_t linear, uint32_t bytes) { Allow(linear, bytes, false); }
void AllowReadWrite(uint32_t linear, uint32_t bytes) { Allow(linear, bytes, true); }

void Disallow(uint32_t linear) {
  std::vector<AllowedRange>& rs = pc.checks.ranges;
  for (size_t i = rs.size(); i-- > 0;)
    if (rs[i].start == linear) rs.erase(rs.begin() + (std::ptrdiff_t)i);
}

void LimitWrites(const std::vector<AccessRange>& ranges) {
  std::vector<AccessRange> sorted;
  for (const AccessRange& r : ranges)
    if (r.bytes) sorted.push_back(r);
  std::sort(sorted.begin(), sorted.end(),
            [](const AccessRange& x, const AccessRange& y) { return x.linear < y.linear; });
  std::vector<AccessRange>& merged = pc.checks.write_limit;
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
  pc.checks.writes_limited = true;
}

void ClearWriteLimit() {
  pc.checks.writes_limited = false;
  pc.checks.write_limit.clear();
}

void SetAccessFaultHandler(std::function<void(const AccessFault&)> handler) {
  pc.checks.on_fault = std::move(handler);
}

void CheckAccess(uint32_t linear, bool write) {
  if (Allowed(linear, write)) return;
  AccessFault fault{write, linear};
  if (pc.checks.on_fault)
    pc.checks.on_fault(fault);
  else
    AbortOnFault(fault);
}

}  // namespace sim
