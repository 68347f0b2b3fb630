// fuzz_support.cpp — the fuzz targets' document reader and their tighter
// access checks. The core stays as it is: the link wraps its heap and
// drawing operations (-Wl,--wrap, see CMakeLists.txt), so that every heap
// block is allowed exactly its own bytes with a gap behind it, and every
// drawing operation may write only the cells its arguments name, worked out
// here from the operations' contracts rather than taken from the renderer.
// Host side.
#include "fuzz_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "display/display.h"
#include "payload/payload.h"
#include "platform/platform.h"
#include "viewer/viewer.h"

namespace fuzz {

namespace {

constexpr int kColumns = 80;

std::string g_folder;

void RemoveFolder() {
  unlink(DocumentPath().c_str());
  rmdir(g_folder.c_str());
}

// ---------------------------------------------------------------------------
// Drawing limits: a stack of cell rectangles, the innermost operation last;
// what is allowed is their intersection, and nothing while none runs.

std::vector<sim::CellRect> g_limits;

void ApplyLimits() {
  sim::CellRect r{0, 0, 0, 0};
  if (!g_limits.empty()) {
    r = g_limits.front();
    for (const sim::CellRect& l : g_limits) {
      r.column0 = std::max(r.column0, l.column0);
      r.column1 = std::min(r.column1, l.column1);
      r.row0 = std::max(r.row0, l.row0);
      r.row1 = std::min(r.row1, l.row1);
    }
  }
  sim::LimitWritesToCells(r);
}

// Runs f with writes limited to the rectangle as well. A run that ends
// inside f leaves the stack behind; StartChecks empties it.
template <class F>
void Within(sim::CellRect r, F f) {
  g_limits.push_back(r);
  ApplyLimits();
  f();
  g_limits.pop_back();
  ApplyLimits();
}

int Bottom() {
  switch (AdapterKind) {
    case kCga: return 199;
    case kEga: return 349;
    case kVga: return 479;
    case kHercules: return kVersion == 110 ? 392 : 408;
    default: return 0;
  }
}

// The text area and the line below it, which the scroll clears with it.
sim::CellRect TextArea() { return {0, kColumns, 0, 15 * ((Bottom() - 15) / 15) + 1}; }

// Byte column of a horizontal position: pixels in 1.10, cells in 1.30; a
// negative one names no column.
int Column(int16_t x) {
  if (x < 0) return kColumns;
  return kVersion == 110 ? x / 8 : x;
}

}  // namespace

int ModeRows() {
  if (AdapterKind == kHercules) return Bottom();
  return Bottom() ? Bottom() + 1 : 0;
}

// ---------------------------------------------------------------------------
// The document

const std::string& Folder() {
  if (g_folder.empty()) {
    // In memory where there is a tmpfs: a file rewritten for every input
    // would otherwise be written back to the disk every time.
    char folder[] = "/dev/shm/fuzzdoc-XXXXXX";
    char fallback[] = "/tmp/fuzzdoc-XXXXXX";
    const char* made = mkdtemp(folder);
    if (!made) made = mkdtemp(fallback);
    if (!made) Fail("no temporary folder");
    g_folder = made;
    atexit(RemoveFolder);
  }
  return g_folder;
}

std::string DocumentPath() { return Folder() + "/DOC.EXE"; }

void WriteFile(const std::string& host_path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(host_path.c_str(), "wb");
  if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0)
    Fail("cannot write the document");
}

void WriteDocument(const std::vector<uint8_t>& file) {
  WriteFile(DocumentPath(), file);
  sim::MountDriveC(Folder());
  if (!sim::LoadImageFacts(file)) Fail("the stand-in stub has no MZ header");
}

void ClearCoreState() {
  AdapterKind = kAdapterNone;
  Screen = ScreenGeometry{0, 0};
  FontBlock = GlyphTable = FarPtr{0, 0};
  GlyphCount = 0;
  LineCount = 0;
  memset(LineIndex, 0, sizeof LineIndex);
  memset(TextBlocks, 0, sizeof TextBlocks);
}

void StartChecks() {
  g_limits.clear();
  sim::StartAccessChecks();
  ApplyLimits();
}

[[noreturn]] void Fail(const char* what, const sim::Outcome* out) {
  fprintf(stderr, "fuzz %d: %s\n", kVersion, what);
  if (out)
    fprintf(stderr, "  ending %d, exit code %d, output: %s\n", (int)out->ending, out->exit_code,
            out->stdout_text.c_str());
  abort();
}

}  // namespace fuzz

// ---------------------------------------------------------------------------
// The wrapped operations of the core

using fuzz::Within;

extern "C" {
FarPtr __real_AllocateBlock(uint32_t bytes);
void __real_ReleaseBlock(FarPtr block);
void __real_DrawTextLine(int16_t x, int16_t y, uint8_t colour, FarPtr line);
void __real_DrawNearText(int16_t x, int16_t y, uint8_t colour, const char* text);
void __real_ClearPixelRows(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void __real_RestoreArea(int16_t x, int16_t y, uint8_t colour, FarPtr block);
void __real_ScrollTextUp();
void __real_ScrollTextDown();
void __real_MoveTextRows(bool up);
void __real_ClearHerculesPage();
void __real_BlankHerculesTextPage();
void __real_DrawStatusLine();
void __real_DrawStatusNumber(int16_t n);
void __real_RedrawPage();
void __real_DrawPage();
void __real_DrawMenu();
void __real_MoveBar(int16_t choice);
void __real_ShowMessage(const char* first, const char* second);

// Exactly the bytes asked for, and a paragraph behind them that no block
// holds, so that a read or write one past a block fails even where the
// next block would follow. A text block of 64000 bytes is continued by the
// next one without a gap: 1.30 reads its text as one sequence. Where the
// gap would not fit, the block gets none: the program's own limits stay.
FarPtr __wrap_AllocateBlock(uint32_t bytes) {
  const uint32_t whole = (bytes + 15) & ~15u;
  uint32_t gap = bytes == kTextBlockBytes || FreeHeapBytes() < whole + 16 ? 0 : 16;
  FarPtr block = __real_AllocateBlock(bytes + gap);
  sim::AllowReadWrite(Linear(block), bytes);
  return block;
}

void __wrap_ReleaseBlock(FarPtr block) {
  __real_ReleaseBlock(block);
  sim::Disallow(Linear(block));
}

// A line: its row of cells from its first column to the end of the row.
void __wrap_DrawTextLine(int16_t x, int16_t y, uint8_t colour, FarPtr line) {
  Within({fuzz::Column(x), fuzz::kColumns, y, y + 15},
         [&] { __real_DrawTextLine(x, y, colour, line); });
}

void __wrap_DrawNearText(int16_t x, int16_t y, uint8_t colour, const char* text) {
  Within({fuzz::Column(x), fuzz::kColumns, y, y + 15},
         [&] { __real_DrawNearText(x, y, colour, text); });
}

// 1.10: pixel columns x1 to x2 exclusive, rows y1 to y2 unsigned; 1.30:
// cell columns x1 to x2 inclusive, rows signed.
void __wrap_ClearPixelRows(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  sim::CellRect r = kVersion == 110 ? sim::CellRect{x1 / 8, x2 / 8, (uint16_t)y1, (uint16_t)y2 + 1}
                                    : sim::CellRect{x1, x2 + 1, y1, y2 + 1};
  Within(r, [&] { __real_ClearPixelRows(x1, y1, x2, y2); });
}

// The saved rows at (x, y): the block's head holds 8 × bytes a row − 1 and
// rows − 1.
void __wrap_RestoreArea(int16_t x, int16_t y, uint8_t colour, FarPtr block) {
  int16_t width_code = (int16_t)sim::PeekWord(Linear(block));
  int16_t height_code = (int16_t)sim::PeekWord(Linear(block) + 2);
  int bytes = width_code > 0 ? width_code / 8 + 1 : 0;
  Within({fuzz::Column(x), fuzz::Column(x) + bytes, y, y + height_code + 1},
         [&] { __real_RestoreArea(x, y, colour, block); });
}

void __wrap_ScrollTextUp() {
  Within(fuzz::TextArea(), [] { __real_ScrollTextUp(); });
}
void __wrap_ScrollTextDown() {
  Within(fuzz::TextArea(), [] { __real_ScrollTextDown(); });
}

// The text area alone: the row below it is the scroll's to clear.
void __wrap_MoveTextRows(bool up) {
  sim::CellRect area = fuzz::TextArea();
  --area.row1;
  Within(area, [&] { __real_MoveTextRows(up); });
}

// The whole graphics page: all four banks to their ends.
void __wrap_ClearHerculesPage() {
  Within({0, fuzz::kColumns, 0, 4 * 8192 / 80 + 4}, [] { __real_ClearHerculesPage(); });
}

// The text page, which is the framebuffer shown by then.
void __wrap_BlankHerculesTextPage() {
  sim::ClearWriteLimit();
  __real_BlankHerculesTextPage();
  fuzz::ApplyLimits();
}

// The status band: the ground from B - 16, the text from B - 15.
void __wrap_DrawStatusLine() {
  int b = fuzz::Bottom();
  Within({0, fuzz::kColumns, b - 16, b}, [] { __real_DrawStatusLine(); });
}
void __wrap_DrawStatusNumber(int16_t n) {
  int b = fuzz::Bottom();
  Within({0, fuzz::kColumns, b - 15, b}, [&] { __real_DrawStatusNumber(n); });
}

void __wrap_RedrawPage() {
  Within(fuzz::TextArea(), [] { __real_RedrawPage(); });
}

// The menu's screen operations draw the page of entries, the bar and the
// status band: the whole screen of the mode, the operations inside them
// (lines, clears) each held to their own cells.
void __wrap_DrawMenu() {
  Within({0, fuzz::kColumns, 0, fuzz::Bottom()}, [] { __real_DrawMenu(); });
}
void __wrap_MoveBar(int16_t choice) {
  Within({0, fuzz::kColumns, 0, fuzz::Bottom()}, [&] { __real_MoveBar(choice); });
}
void __wrap_ShowMessage(const char* first, const char* second) {
  Within({0, fuzz::kColumns, 0, fuzz::Bottom()}, [&] { __real_ShowMessage(first, second); });
}
void __wrap_DrawPage() {
  Within(fuzz::TextArea(), [] { __real_DrawPage(); });
}
}
