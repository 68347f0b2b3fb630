// memory.cpp — the simulated PC's real-mode memory: 1 MiB plus the 64 KiB
// that FFFF:0010 and above reach, and the adapter windows between A0000h and
// BFFFFh as each machine decodes them. Every access of the program goes
// through MemRead and MemWrite, which the access checks watch when they are
// on (access_checks.cpp). Host side of the platform boundary.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "access_map.h"

namespace sim {

namespace {

enum class Target { kRam, kPlanes, kUnbacked };

// Which memory answers at a linear address on this machine. EGA and VGA in
// colour modes decode A0000h (planes) and B8000h; CGA only B8000h; MDA only
// B0000h; Hercules B0000h and, once the configuration switch enables page 1,
// B8000h.
Target Decode(uint32_t a) {
  if (a >= kMemoryBytes) return Target::kUnbacked;
  if (a < kEgaWindow || a >= kWindowsEnd) return Target::kRam;
  bool mono = a >= kMonoWindow && a < kColourWindow;
  bool colour = a >= kColourWindow;
  switch (pc.machine) {
    case Machine::kCga: return colour ? Target::kRam : Target::kUnbacked;
    case Machine::kEga:
    case Machine::kVga:
      if (a < kMonoWindow) return Target::kPlanes;
      return colour ? Target::kRam : Target::kUnbacked;
    case Machine::kHercules:
      if (mono || (colour && (pc.herc.config & kConfigEnablePage1))) return Target::kRam;
      return Target::kUnbacked;
    case Machine::kMda: return mono ? Target::kRam : Target::kUnbacked;
  }
  return Target::kUnbacked;
}

// Reads through A000h return plane 0: the read map select is never changed.
uint8_t DecodedRead(uint32_t linear) {
  switch (Decode(linear)) {
    case Target::kRam: return pc.memory.ram[linear];
    case Target::kPlanes: return pc.vga.planes[0][linear - kEgaWindow];
    case Target::kUnbacked: break;
  }
  return 0xFF;
}

// A write through A000h stores the byte into every plane the map mask enables.
void DecodedWrite(uint32_t linear, uint8_t v) {
  switch (Decode(linear)) {
    case Target::kRam:
      pc.memory.ram[linear] = v;
      pc.memory.dirty[linear >> kPageShift] = 1;
      return;
    case Target::kPlanes: {
      uint8_t mask = pc.vga.seq[kSeqMapMask];
      pc.vga.planes_dirty = true;
      for (int p = 0; p < 4; ++p)
        if (mask & (1 << p)) pc.vga.planes[p][linear - kEgaWindow] = v;
      return;
    }
    case Target::kUnbacked: ++pc.memory.unbacked_writes; return;
  }
}

// The memory regions within which every address decodes alike: below the
// windows, each window, above them.
uint32_t RegionOf(uint32_t a) {
  if (a < kEgaWindow) return 0;
  if (a < kMonoWindow) return 1;
  if (a < kColourWindow) return 2;
  return a < kWindowsEnd ? 3 : 4;
}

// A run of n bytes from linear a (n >= 1, not past the end of memory)
// that one bulk operation can serve: all in one region, every byte allowed
// (to read, or to write) while the checks are on. A run that fails this is
// served byte by byte, which finds the exact byte at fault.
bool BulkRun(uint32_t a, uint32_t n, bool write) {
  const uint32_t last = a + n - 1;
  if (last >= kMemoryBytes || RegionOf(a) != RegionOf(last)) return false;
  if (!pc.checks.on) return true;
  if (a - kEgaWindow >= kWindowBytes) {
    uint8_t need = write ? kMayWrite : kMayRead, all = need;
    for (uint32_t i = a; i <= last; ++i) all &= g_allowed[i];
    return all == need;
  }
  // The ends decide a run inside the framebuffer when the cells it crosses
  // are whole rows, or when it stays in one row.
  if (!WindowAllowed(a, write) || !WindowAllowed(last, write)) return false;
  if (!write) return true;
  const AccessChecks& c = pc.checks;
  if (c.writes_limited)
    for (uint32_t i = a; i <= last; ++i)
      if (!g_limit[i - kEgaWindow]) return false;
  if (!c.cells_limited) return true;
  const FramebufferSpan& fb = c.framebuffer;
  uint32_t first_off = a - fb.start, last_off = last - fb.start;
  if (fb.banks > 0 && (first_off >> 13) != (last_off >> 13)) return false;
  bool one_row = fb.banks > 0 ? (first_off & 8191) / 80 == (last_off & 8191) / 80
                              : first_off / 80 == last_off / 80;
  return one_row || (c.cells.column0 <= 0 && c.cells.column1 >= 80);
}

// Ascending, as byte-by-byte stores: a run that overlaps its source from
// above repeats the source's first bytes, so it goes byte by byte.
bool Overlapping(uint32_t dst, uint32_t src, uint32_t n) {
  auto backing = [](uint32_t a) { return Decode(a) == Target::kPlanes ? 1 : 0; };
  if (backing(dst) != backing(src)) return false;
  return dst > src && dst < src + n;
}

void BulkRead(uint8_t* out, uint32_t a, uint32_t n) {
  switch (Decode(a)) {
    case Target::kRam: std::copy_n(pc.memory.ram.begin() + a, n, out); return;
    case Target::kPlanes: std::copy_n(pc.vga.planes[0].begin() + (a - kEgaWindow), n, out); return;
    case Target::kUnbacked: std::fill_n(out, n, 0xFF); return;
  }
}

void MarkDirty(uint32_t a, uint32_t n) {
  std::fill(pc.memory.dirty.begin() + (a >> kPageShift),
            pc.memory.dirty.begin() + ((a + n - 1) >> kPageShift) + 1, 1);
}

// Writes `in` (n bytes), or n times v when in is null.
void BulkWrite(uint32_t a, const uint8_t* in, uint8_t v, uint32_t n) {
  auto put = [&](std::vector<uint8_t>& to, uint32_t at) {
    if (in)
      std::copy_n(in, n, to.begin() + at);
    else
      std::fill_n(to.begin() + at, n, v);
  };
  switch (Decode(a)) {
    case Target::kRam:
      put(pc.memory.ram, a);
      MarkDirty(a, n);
      return;
    case Target::kPlanes:
      pc.vga.planes_dirty = true;
      for (int p = 0; p < 4; ++p)
        if (pc.vga.seq[kSeqMapMask] & (1 << p)) put(pc.vga.planes[p], a - kEgaWindow);
      return;
    case Target::kUnbacked: pc.memory.unbacked_writes += n; return;
  }
}

// The bytes of a segment from an offset up to where the offset would wrap.
uint16_t UnwrappedPart(uint16_t off, uint16_t n) {
  uint32_t room = 0x10000u - off;
  return (uint16_t)(n < room ? n : room);
}

}  // namespace

SegmentWindows& Windows() { return pc.memory.windows; }

// The program's accesses: checked first while the checks are on.
inline uint8_t CheckedRead(uint32_t linear) {
  Check(linear, false);
  return DecodedRead(linear);
}

inline void CheckedWrite(uint32_t linear, uint8_t v) {
  Check(linear, true);
  DecodedWrite(linear, v);
}

uint8_t MemRead(uint32_t linear) { return CheckedRead(linear); }
void MemWrite(uint32_t linear, uint8_t v) { CheckedWrite(linear, v); }

// The block operations of backend_far.h: the same accesses as byte by byte,
// in bulk where a run allows it (BulkRun).
void FillBytes(uint16_t seg, uint16_t off, uint8_t v, uint16_t n) {
  uint16_t head = UnwrappedPart(off, n);
  uint32_t a = WindowByte(seg, off);
  if (head == n && n && BulkRun(a, n, true)) return BulkWrite(a, nullptr, v, n);
  // Across the 8 KiB banks of an interleaved framebuffer: bank by bank.
  uint32_t in_bank = 8192 - (a & 8191);
  if (head == n && a - kEgaWindow < kWindowBytes && in_bank < n) {
    FillBytes(seg, off, v, (uint16_t)in_bank);
    return FillBytes(seg, (uint16_t)(off + in_bank), v, (uint16_t)(n - in_bank));
  }
  for (uint16_t i = 0; i < n; ++i) CheckedWrite(WindowByte(seg, (uint16_t)(off + i)), v);
}

void MoveBytes(uint16_t dst_seg, uint16_t dst_off, uint16_t src_seg, uint16_t src_off, uint16_t n) {
  uint32_t dst = WindowByte(dst_seg, dst_off), src = WindowByte(src_seg, src_off);
  if (n && UnwrappedPart(dst_off, n) == n && UnwrappedPart(src_off, n) == n &&
      !Overlapping(dst, src, n) && BulkRun(src, n, false) && BulkRun(dst, n, true)) {
    static std::vector<uint8_t> buffer(0x10000);
    BulkRead(buffer.data(), src, n);
    return BulkWrite(dst, buffer.data(), 0, n);
  }
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t v = CheckedRead(WindowByte(src_seg, (uint16_t)(src_off + i)));
    CheckedWrite(WindowByte(dst_seg, (uint16_t)(dst_off + i)), v);
  }
}

void ReadBytes(uint8_t* dst, uint16_t seg, uint16_t off, uint16_t n) {
  uint32_t a = WindowByte(seg, off);
  if (n && UnwrappedPart(off, n) == n && BulkRun(a, n, false)) return BulkRead(dst, a, n);
  for (uint16_t i = 0; i < n; ++i) dst[i] = CheckedRead(WindowByte(seg, (uint16_t)(off + i)));
}

void WriteBytes(uint16_t seg, uint16_t off, const uint8_t* src, uint16_t n) {
  uint32_t a = WindowByte(seg, off);
  if (n && UnwrappedPart(off, n) == n && BulkRun(a, n, true)) return BulkWrite(a, src, 0, n);
  for (uint16_t i = 0; i < n; ++i) CheckedWrite(WindowByte(seg, (uint16_t)(off + i)), src[i]);
}

uint16_t FindByte(uint16_t seg, uint16_t off, uint8_t v, uint16_t n) {
  uint32_t a = WindowByte(seg, off);
  if (n && UnwrappedPart(off, n) == n && Decode(a) == Target::kRam && BulkRun(a, n, false)) {
    const uint8_t* from = pc.memory.ram.data() + a;
    const void* hit = std::memchr(from, v, n);
    if (!hit) return n;
    uint16_t i = (uint16_t)((const uint8_t*)hit - from);
    return i;
  }
  for (uint16_t i = 0; i < n; ++i)
    if (CheckedRead(WindowByte(seg, (uint16_t)(off + i))) == v) return i;
  return n;
}

// Whether the 15 rows of `width` bytes at `to` may all be written in bulk:
// checked byte by byte, or, in a framebuffer under a cell limit, as one
// cell of the layout (the rows one below the other in one column), which
// the limit then allows or not as a whole.
bool CellInBulk(const uint32_t* to, uint8_t width) {
  const uint16_t n = (uint16_t)(15 * width);
  const uint32_t region = RegionOf(to[0]);
  const AccessChecks& c = pc.checks;
  if (!c.on || to[0] - kEgaWindow >= kWindowBytes || c.writes_limited || !c.cells_limited) {
    for (uint16_t j = 0; j < n; ++j)
      if (RegionOf(to[j]) != region || (c.on && !Allowed(to[j], true))) return false;
    return true;
  }
  if (!c.framebuffer_known) LearnFramebuffer();
  const FramebufferSpan& fb = c.framebuffer;
  if (fb.banks == kTextPage || to[0] < fb.start) return false;
  const uint32_t off = to[0] - fb.start, banks = fb.banks ? (uint32_t)fb.banks : 1;
  const uint32_t in_bank = fb.banks ? off & 8191 : off;
  const uint32_t row = in_bank / 80 * banks + (fb.banks ? off >> 13 : 0), column = in_bank % 80;
  if ((int)column < c.cells.column0 || (int)(column + width) > c.cells.column1 ||
      (int)row < c.cells.row0 || (int)row + 15 > c.cells.row1)
    return false;
  uint32_t at = to[0], bank = row % banks;
  for (uint32_t k = 0; k < 15; ++k) {
    for (uint8_t i = 0; i < width; ++i)
      if (to[k * width + i] != at + i || at + i >= fb.end) return false;
    if (++bank == banks) {
      bank = 0;
      at += 80 - (banks - 1) * 8192;
    } else {
      at += 8192;
    }
  }
  return true;
}

// One cell of a run: its 15 glyph rows of `width` bytes, top to bottom. The
// cell of a page is the hot path of drawing: where its glyph lies in plain
// memory and every byte it writes is allowed (each checked), the bytes move
// without a check of their own.
void StoreCell(const CellTarget& job, uint16_t column, FarPtr glyph, uint8_t width) {
  const uint16_t* steps = job.steps + (width == 1 ? 0 : 14);
  const uint16_t n = (uint16_t)(15 * width);
  uint32_t to[30];
  uint16_t o = (uint16_t)(job.base + column);
  for (uint8_t k = 0, j = 0; k < 15; ++k) {
    for (uint8_t i = 0; i < width; ++i, ++o) to[j++] = WindowByte(job.window, o);
    if (k < 14) o = (uint16_t)(o + steps[k]);
  }
  const uint32_t from = WindowByte(glyph.seg, glyph.off);
  bool bulk =
      UnwrappedPart(glyph.off, n) == n && Decode(from) == Target::kRam && BulkRun(from, n, false);
  bulk = bulk && CellInBulk(to, width);
  if (!bulk) {
    for (uint16_t j = 0; j < n; ++j)
      CheckedWrite(to[j], CheckedRead(WindowByte(glyph.seg, (uint16_t)(glyph.off + j))));
    return;
  }
  const uint8_t* src = pc.memory.ram.data() + from;
  switch (Decode(to[0])) {
    case Target::kRam:
      for (uint16_t j = 0; j < n; ++j) pc.memory.ram[to[j]] = src[j];
      for (uint16_t j = 0; j < n; ++j) pc.memory.dirty[to[j] >> kPageShift] = 1;
      return;
    case Target::kPlanes:
      pc.vga.planes_dirty = true;
      for (int p = 0; p < 4; ++p) {
        if (!(pc.vga.seq[kSeqMapMask] & (1 << p))) continue;
        uint8_t* plane = pc.vga.planes[p].data();
        for (uint16_t j = 0; j < n; ++j) plane[to[j] - kEgaWindow] = src[j];
      }
      return;
    case Target::kUnbacked: pc.memory.unbacked_writes += n; return;
  }
}

uint8_t RamByte(uint32_t linear) { return pc.memory.ram.at(linear); }
uint16_t RamWord(uint32_t linear) {
  return (uint16_t)(RamByte(linear) | (RamByte(linear + 1) << 8));
}
void SetRamByte(uint32_t linear, uint8_t v) {
  pc.memory.ram.at(linear) = v;
  pc.memory.dirty[linear >> kPageShift] = 1;
}
void SetRamWord(uint32_t linear, uint16_t v) {
  SetRamByte(linear, (uint8_t)v);
  SetRamByte(linear + 1, (uint8_t)(v >> 8));
}
void FillRam(uint32_t linear, uint8_t v, uint32_t n) {
  if (linear + n > kMemoryBytes) throw std::out_of_range("sim: fill past the end of memory");
  std::fill(pc.memory.ram.begin() + linear, pc.memory.ram.begin() + linear + n, v);
  if (n)
    std::fill(pc.memory.dirty.begin() + (linear >> kPageShift),
              pc.memory.dirty.begin() + ((linear + n - 1) >> kPageShift) + 1, 1);
}

void FillRamWords(uint32_t linear, uint16_t v, uint32_t words) {
  if (linear + 2 * words > kMemoryBytes)
    throw std::out_of_range("sim: fill past the end of memory");
  for (uint32_t i = 0; i < words; ++i) {
    pc.memory.ram[linear + 2 * i] = (uint8_t)v;
    pc.memory.ram[linear + 2 * i + 1] = (uint8_t)(v >> 8);
  }
  if (words) MarkDirty(linear, 2 * words);
}

void ReadLinear(uint8_t* out, uint32_t linear, uint32_t n) {
  if (n && BulkRun(linear, n, false)) return BulkRead(out, linear, n);
  for (uint32_t i = 0; i < n; ++i) out[i] = CheckedRead(linear + i);
}

void WriteLinear(uint32_t linear, const uint8_t* in, uint32_t n) {
  if (n && BulkRun(linear, n, true)) return BulkWrite(linear, in, 0, n);
  for (uint32_t i = 0; i < n; ++i) CheckedWrite(linear + i, in[i]);
}

// Zeroes what was written since the last call: every page at the first.
void ZeroMemory() {
  Memory& m = pc.memory;
  if (m.ram.size() != kMemoryBytes) m.ram.assign(kMemoryBytes, 0);
  for (uint32_t page = 0; page < m.dirty.size(); ++page) {
    if (!m.dirty[page]) continue;
    std::fill(m.ram.begin() + (page << kPageShift), m.ram.begin() + ((page + 1) << kPageShift), 0);
    m.dirty[page] = 0;
  }
}

// BIOS data area words that do not belong to a unit of their own.
void PowerOnMemory() {
  constexpr uint32_t kEquipmentWord = 0x410, kMemoryKb = 0x413;
  constexpr uint16_t kColour80 = 0x0020, kMono80 = 0x0030;  // initial video bits 4-5
  SetRamWord(kEquipmentWord, IsMono() ? kMono80 : kColour80);
  SetRamWord(kMemoryKb, 640);
}

// The test's own look at memory is never checked.
uint8_t PeekByte(uint32_t linear) { return DecodedRead(linear); }
uint16_t PeekWord(uint32_t linear) {
  return (uint16_t)(DecodedRead(linear) | (DecodedRead(linear + 1) << 8));
}
void PokeByte(uint32_t linear, uint8_t v) { DecodedWrite(linear, v); }
void PokeWord(uint32_t linear, uint16_t v) {
  DecodedWrite(linear, (uint8_t)v);
  DecodedWrite(linear + 1, (uint8_t)(v >> 8));
}
std::string PeekString(uint32_t linear) {
  std::string s;
  for (uint8_t c; linear < kMemoryBytes && (c = DecodedRead(linear)) != 0; ++linear) s += (char)c;
  return s;
}
uint32_t UnbackedWrites() { return pc.memory.unbacked_writes; }

// n blank cells from `column`: each the single glyph at job.font. Where the
// first cell could be stored in bulk and the run stays in its row, the
// others lie one column further each (the same steps), so each pixel row of
// the run is one fill; otherwise cell by cell.
void StoreBlankCells(const CellTarget& job, uint16_t column, uint16_t n) {
  if (n == 0) return;
  uint32_t to[15];
  uint16_t o = (uint16_t)(job.base + column);
  for (uint8_t k = 0; k < 15; ++k) {
    to[k] = WindowByte(job.window, o);
    o = (uint16_t)(o + 1 + (k < 14 ? job.steps[k] : 0));
  }
  const uint32_t from = WindowByte(job.font.seg, job.font.off);
  const AccessChecks& c = pc.checks;
  bool bulk = column + n <= 80 && UnwrappedPart(job.font.off, 15) == 15 &&
              Decode(from) == Target::kRam && BulkRun(from, 15, false) && CellInBulk(to, 1) &&
              (!c.on || (c.cells_limited && (int)(column + n) <= c.cells.column1)) &&
              Decode(to[0]) != Target::kUnbacked;
  const uint32_t window = WindowByte(job.window, 0);
  for (uint8_t k = 0; bulk && k < 15; ++k) bulk = to[k] - window + n <= 0x10000;  // no wrap
  if (!bulk) {
    for (; n; --n, ++column) StoreCell(job, column, job.font, 1);
    return;
  }
  const uint8_t* glyph = pc.memory.ram.data() + from;
  for (uint8_t k = 0; k < 15; ++k) BulkWrite(to[k], nullptr, glyph[k], n);
}

}  // namespace sim
