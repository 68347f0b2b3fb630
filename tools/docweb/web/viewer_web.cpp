// viewer_web.cpp — the browser module of one stub version: the viewer core
// of that version on the simulated PC, compiled to WebAssembly. The page
// writes the document into the module's file system, starts a run on the
// adapter the reader chose, and feeds key words into the simulated keyboard;
// the core draws, and every time it waits for a key the screen goes to the
// page's canvas. The page has no command interpreter to start: F2's EXEC
// fails as on a PC without one, and the viewer shows its own box. What the
// viewer writes to the console is kept for the page, which shows it when
// the viewer ends. While it waits the page asks for the screen's text rows,
// read back cell by cell against the payload's own bitmaps, for its text
// layer.
// Browser side only (emscripten).
//
// The core's key waits block, as they do on DOS. Here the wait is the
// simulated keyboard's idle hook, which calls an asynchronous import built
// with Asyncify: the whole call stack of the core is saved, control goes
// back to the browser's event loop, and the stack is rebuilt when the page
// hands over a key. The core and the DOS build know nothing of it.
#include <emscripten.h>

#include <cstdio>
#include <string>
#include <algorithm>
#include <vector>

#include "display/display.h"
#include "payload/payload.h"

#include "pcrun/pcrun.h"
#include "platform/sim/sim.h"
#include "viewer/viewer.h"

extern "C" void RunProgram();  // the viewer's whole run, from the core

namespace {

// Thrown from the key wait when the page abandons the run (another adapter,
// another start): it unwinds the core and the simulated PC's run.
struct Abandoned {};

// How a run ended, as the page reads it.
enum RunResult { kEnded = 0, kAbandoned = 1, kFailed = 2 };

// The page lists the adapters in the order of kAdapters (platform/adapters.h);
// any other index is VGA.
const AdapterEntry& AdapterAt(int index) {
  return index >= 0 && index < kAdapterCount ? kAdapters[index] : *EntryOf(kVga);
}


pcrun::Adapter running_adapter = pcrun::Adapter::kVga;

// The command interpreter the environment names, which drive C: (the
// document's folder) does not hold: F2's EXEC fails as DOS's does.
constexpr const char* kMissingShell = "COMSPEC=C:\\COMMAND.COM";

// The console as far as it lay under a picture shown: what the viewer
// wrote after it is what the text screen shows when it ends.
size_t console_seen = 0;
std::string console_after;

// The MZ header of the document, through C's stdio: the module then links
// no C++ streams, which Asyncify would instrument for nothing.
bool LoadDocumentHeader(const std::string& path) {
  std::vector<uint8_t> header(32);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  size_t got = std::fread(header.data(), 1, header.size(), f);
  std::fclose(f);
  header.resize(got);
  return sim::LoadImageFacts(header);
}

}  // namespace

// The page's side: the canvas takes a picture; the next keys come as a
// promise, all keys typed so far at once (the core applies typed-ahead
// keys as a PC does). Zero keys means the page abandons the run. With the
// wait the page learns the place (the page's top line) and the colours,
// which it keeps for the reader.
EM_JS(void, ShowPicture, (const uint8_t* rgb, int width_px, int height_px), {
  Module.showPicture(HEAPU8.subarray(rgb, rgb + width_px * height_px * 3), width_px, height_px);
});

// Per text row (its top pixel row in `tops`) 80 cell words: a byte value
// of the font, kGlyphCell | index for the left cell of a glyph (its right
// cell kRightHalf), kUnknownCell for a cell that is neither.
EM_JS(void, ShowRows, (const uint16_t* cells, const int16_t* tops, int rows), {
  Module.showRows(HEAPU16.slice(cells >> 1, (cells >> 1) + rows * 80),
                  Array.from(HEAP16.subarray(tops >> 1, (tops >> 1) + rows)));
});

EM_ASYNC_JS(int, WaitForPageKeys,
            (uint16_t * keys, int room, int top_line, int background, int text), {
  const taken = await Module.nextKeys(room, {topLine : top_line, background, text});
  for (let i = 0; i < taken.length; ++i) HEAPU16[(keys >> 1) + i] = taken[i];
  return taken.length;
});

namespace {

constexpr uint16_t kGlyphCell = 0x8000;
constexpr uint16_t kRightHalf = 0xFFFE;
constexpr uint16_t kUnknownCell = 0xFFFF;
constexpr int kCellRows = 15;
constexpr int kTextPlane = 3;  // every colour the viewer draws text in has it

// A cell's 15 bytes, top row first, as two words for the maps below.
struct CellBits {
  uint64_t high = 0, low = 0;
  bool operator==(const CellBits& o) const { return high == o.high && low == o.low; }
  bool operator<(const CellBits& o) const { return high != o.high ? high < o.high : low < o.low; }
  bool Blank() const { return !high && !low; }
  void Add(int row, uint8_t b) { (row < 8 ? high : low) |= (uint64_t)b << (8 * (row & 7)); }
};
struct PairBits {
  CellBits left, right;
  bool operator==(const PairBits& o) const { return left == o.left && right == o.right; }
  bool operator<(const PairBits& o) const { return left == o.left ? right < o.right : left < o.left; }
};

// Bitmaps and what they are, sorted by the bitmaps; of equal ones the first
// added stands.
template <class Bits>
struct BitmapTable {
  struct Entry {
    Bits bits;
    uint16_t added, id;
  };
  std::vector<Entry> entries;
  void Add(const Bits& bits, uint16_t id) {
    entries.push_back({bits, (uint16_t)entries.size(), id});
  }
  void Sort() {
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return a.bits == b.bits ? a.added < b.added : a.bits < b.bits;
    });
  }
  const uint16_t* Find(const Bits& bits) const {
    auto at = std::lower_bound(entries.begin(), entries.end(), bits,
                               [](const Entry& e, const Bits& b) { return e.bits < b; });
    return at != entries.end() && at->bits == bits ? &at->id : nullptr;
  }
};

// The payload's bitmaps by their bytes: the font's cells (ASCII first, so
// a blank cell reads as a space) and the glyphs' two cells (blank ones left
// to the font's cells).
struct Bitmaps {
  FarPtr font{0xFFFF, 0xFFFF}, glyphs{0xFFFF, 0xFFFF};
  uint16_t count = 0;
  BitmapTable<CellBits> cells;
  BitmapTable<PairBits> pairs;
} bitmaps;

uint8_t FarByte(FarPtr at, uint32_t offset) {
  return sim::PeekByte(((uint32_t)at.seg << 4) + at.off + offset);
}

void LearnBitmaps() {
  if (bitmaps.font.seg == FontBlock.seg && bitmaps.font.off == FontBlock.off &&
      bitmaps.glyphs.seg == GlyphTable.seg && bitmaps.glyphs.off == GlyphTable.off &&
      bitmaps.count == GlyphCount)
    return;
  bitmaps = Bitmaps{FontBlock, GlyphTable, GlyphCount, {}, {}};
  for (int pass = 0; pass < 2; ++pass)
    for (uint16_t b = 0; b < 256; ++b) {
      if ((b >= 0x20 && b < 0x7F) != (pass == 0)) continue;
      CellBits bits;
      for (int k = 0; k < kCellRows; ++k) bits.Add(k, FarByte(FontBlock, b * kCellRows + k));
      bitmaps.cells.Add(bits, b);
    }
  for (uint16_t i = 0; i < GlyphCount; ++i) {
    PairBits bits;
    for (int k = 0; k < kCellRows; ++k) {
      bits.left.Add(k, FarByte(GlyphTable, (uint32_t)i * 30 + 2 * k));
      bits.right.Add(k, FarByte(GlyphTable, (uint32_t)i * 30 + 2 * k + 1));
    }
    if (!bits.left.Blank() || !bits.right.Blank()) bitmaps.pairs.Add(bits, i);
  }
  bitmaps.cells.Sort();
  bitmaps.pairs.Sort();
}

bool Planar() { return AdapterKind == kEga || AdapterKind == kVga; }

// The 80 cells of the text row at pixel row y in one plane.
void ReadCells(int16_t y, int plane, CellBits* cells) {
  const uint32_t window = (uint32_t)WindowSegment() << 4;
  for (int k = 0; k < kCellRows; ++k) {
    const uint16_t row = RowOffset(AdapterKind, (int16_t)(y + k));
    for (int c = 0; c < 80; ++c) {
      const uint16_t at = (uint16_t)(row + c);
      cells[c].Add(k, Planar() ? sim::PlaneByte(plane, at) : sim::PeekByte(window + at));
    }
  }
}

// One text row: a glyph where two cells hold one, else a cell of the font;
// on EGA and VGA read in the text plane first, then, for cells it leaves
// unknown, in the others.
void ReadRow(int16_t y, uint16_t* out) {
  const int planes = Planar() ? 4 : 1;
  for (int i = 0; i < planes; ++i) {
    CellBits cells[80];
    ReadCells(y, Planar() ? (kTextPlane + i) % 4 : 0, cells);
    bool unknown = false;
    for (int c = 0; c < 80;) {
      if (out[c] != kUnknownCell) {  // read in an earlier plane
        c += (out[c] & kGlyphCell) && out[c] != kRightHalf ? 2 : 1;
        continue;
      }
      if (c + 1 < 80 && out[c + 1] == kUnknownCell && !(cells[c].Blank() && cells[c + 1].Blank())) {
        if (const uint16_t* glyph = bitmaps.pairs.Find(PairBits{cells[c], cells[c + 1]})) {
          out[c] = (uint16_t)(kGlyphCell | *glyph);
          out[c + 1] = kRightHalf;
          c += 2;
          continue;
        }
      }
      if (const uint16_t* cell = bitmaps.cells.Find(cells[c])) out[c] = *cell;
      unknown = unknown || out[c] == kUnknownCell;
      ++c;
    }
    if (!unknown) return;
  }
}

// The page's rows and the status line, as the screen shows them now.
void ShowText() {
  if (!HasGraphicsMode() || PageRows < 1) return ShowRows(nullptr, nullptr, 0);
  LearnBitmaps();
  constexpr int kMostRows = 32;  // VGA's 30 and the status line
  static int16_t tops[kMostRows];
  static uint16_t cells[kMostRows * 80];
  int rows = 0;
  for (int16_t r = 0; r < PageRows && rows < kMostRows - 1; ++r) tops[rows++] = (int16_t)(r * kCellRows);
  tops[rows++] = (int16_t)(Screen.bottom - kCellRows);
  for (int i = 0; i < rows * 80; ++i) cells[i] = kUnknownCell;
  for (int r = 0; r < rows; ++r) ReadRow(tops[r], &cells[r * 80]);
  ShowRows(cells, tops, rows);
}

// The top line of the page the viewer shows (the first page while a
// document is shorter than one).
int TopLine() { return PageEnd - PageRows > 1 ? PageEnd - PageRows : 1; }

void ShowScreen() {
  console_seen = sim::ConsoleText().size();
  sim::Picture shown = pcrun::ShownColours(sim::RenderScreen(), running_adapter);
  ShowPicture(shown.rgb.data(), shown.width_px, shown.height_px);
}

// The simulated keyboard calls this whenever the core waits with no key
// queued. A wait for the reader is no runaway, so the guard counts afresh.
void WaitForReader() {
  ShowScreen();
  uint16_t keys[64];
  int n = WaitForPageKeys(keys, 64, TopLine(), BackgroundColour, TextColour);
  if (n <= 0) throw Abandoned{};
  for (int i = 0; i < n; ++i) sim::PushKey(keys[i]);
  sim::RestartRunawayCount();
}

}  // namespace

// One run of the document at `file` (a path in the module's file system,
// its folder drive C:) as the DOS program `dos_path`, on the adapter
// `adapter` (0 CGA, 1 EGA, 2 VGA, 3 Hercules) with its switch. Returns once
// the viewer has ended (Esc), the page abandoned it, or it failed.
extern "C" EMSCRIPTEN_KEEPALIVE int RunDocument(const char* file, const char* dos_path,
                                                int adapter) {
  const AdapterEntry& entry = AdapterAt(adapter);
  running_adapter = sim::MachineOf(entry);
  std::string path = file;
  sim::Reset(running_adapter);
  sim::MountDriveC(path.substr(0, path.rfind('/')));
  sim::Program().program_path = dos_path;
  const char tail[] = {' ', '/', entry.letter, 0};  // the switch that chooses it on DOS
  sim::Program().command_tail = tail;
  sim::Program().environment = {kMissingShell, "PATH=C:\\"};
  console_seen = 0;
  console_after.clear();
  if (!LoadDocumentHeader(path)) return kFailed;
  sim::SetIdleHook(WaitForReader);
  int result = kFailed;
  try {
    sim::Outcome out = sim::Run(RunProgram);
    if (out.ending == sim::Ending::kExited) result = kEnded;
  } catch (const Abandoned&) {
    result = kAbandoned;
  } catch (...) {  // the simulated PC met something it does not simulate
    result = kFailed;
  }
  sim::SetIdleHook(nullptr);
  console_after = sim::ConsoleText().substr(console_seen);
  return result;
}

// The screen's text rows, for the page to ask for while the viewer waits
// (the screen stays as it is then): after the picture is painted, or
// before the page hands over keys that change it.
extern "C" EMSCRIPTEN_KEEPALIVE void ReadScreenRows() { ShowText(); }

// What the viewer wrote to the console since the last picture shown (all of
// it when it showed none), for the page to show once a run has returned.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ConsoleAfterLastPicture() {
  return console_after.c_str();
}
