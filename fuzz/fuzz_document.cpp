// fuzz_document.cpp — libFuzzer target for the loader and the renderer of
// one stub version (VIEWER_VERSION): the input is a document file, which the
// core loads and indexes and then draws, line by line and the status line,
// on each adapter, on a simulated PC whose access checks stop the run at the
// first read outside the loaded blocks and the program's own areas, or the
// first write outside the pixel rows being drawn.
//
// The document's stub is a stand-in of 32 bytes (an MZ header that states
// that size), so the payload starts at file offset 32 and the inputs stay
// small; the real stubs differ only in where their payload starts.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "payload/payload.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "viewer/viewer.h"

// The heap blocks are seen as the program allocates them: the link wraps
// AllocateBlock and ReleaseBlock (-Wl,--wrap), so the core stays as it is.
extern "C" FarPtr __real__Z13AllocateBlockj(uint32_t bytes);
extern "C" void __real__Z12ReleaseBlock6FarPtr(FarPtr block);

extern "C" FarPtr __wrap__Z13AllocateBlockj(uint32_t bytes) {
  FarPtr block = __real__Z13AllocateBlockj(bytes);
  sim::AllowReadWrite(Linear(block), bytes);  // exactly the bytes asked for
  return block;
}

extern "C" void __wrap__Z12ReleaseBlock6FarPtr(FarPtr block) {
  __real__Z12ReleaseBlock6FarPtr(block);
  sim::Disallow(Linear(block));
}

namespace {

constexpr uint32_t kStandInStubBytes = 32;
constexpr int kLinesAtEachEnd = 50;  // the first and the last lines are drawn
constexpr int16_t kRowsWithoutMode = 25;
constexpr uint16_t kRowBytes = 80;

struct AdapterRun {
  sim::Machine machine;
  int16_t kind;
};
// The four adapters, and a kind detection may report that has no graphics
// mode: nothing may be written for it at all.
constexpr AdapterRun kRuns[] = {
    {sim::Machine::kCga, kCga}, {sim::Machine::kEga, kEga},  {sim::Machine::kHercules, kHercules},
    {sim::Machine::kVga, kVga}, {sim::Machine::kVga, kMcga},
};

std::string g_folder;

[[noreturn]] void Fail(const char* what, const sim::Outcome* out = nullptr) {
  fprintf(stderr, "fuzz_document_%d: %s\n", kVersion, what);
  if (out)
    fprintf(stderr, "  ending %d, exit code %d, output: %s\n", (int)out->ending, out->exit_code,
            out->stdout_text.c_str());
  abort();
}

// Where pixel row y of the kind's framebuffer lies, worked out here from the
// adapters' layouts rather than taken from the renderer.
uint32_t RowStart(int16_t kind, int y) {
  if (kind == kCga) return 0xB8000 + (uint32_t)(y / 2) * kRowBytes + (uint32_t)(y % 2) * 8192;
  if (kind == kHercules)
    return (kVersion == 110 ? 0xB0000 : 0xB8000) + (uint32_t)(y / 4) * kRowBytes +
           (uint32_t)(y % 4) * 8192;
  return 0xA0000 + (uint32_t)y * kRowBytes;
}

// Writes are limited to pixel rows first to first + count - 1; without a
// graphics mode nothing may be written.
void LimitToRows(int first, int count) {
  std::vector<sim::AccessRange> rows;
  if (HasGraphicsMode())
    for (int y = first; y < first + count; ++y)
      rows.push_back(sim::AccessRange{RowStart(AdapterKind, y), kRowBytes});
  sim::LimitWrites(rows);
}

// What an earlier input left in the core's globals, which a DOS program
// would find zeroed at its start.
void ClearCoreState() {
  AdapterKind = kAdapterNone;
  Screen = ScreenGeometry{0, 0};
  FontBlock = GlyphTable = FarPtr{0, 0};
  GlyphCount = 0;
  LineCount = 0;
  memset(LineIndex, 0, sizeof LineIndex);
  memset(TextBlocks, 0, sizeof TextBlocks);
}

void CheckIndex() {
  if (LineCount >= kLineIndexEntries) Fail("LineCount past the index");
  if (kVersion == 110 && LineCount == 0) Fail("a 1.10 text without a line");
}

// Each line as the page draws it, at column 0 in colour 15, then again from
// a column and in a colour that vary with the line, as the overlays draw
// their texts; each text row of the page takes its turn.
void DrawLine(uint16_t k, int16_t rows) {
  int16_t y = (int16_t)(15 * ((k - 1) % rows));
  LimitToRows(y, 15);
  DrawTextLine(0, y, 15, LineIndex[k]);
  uint16_t column = (uint16_t)(k * 13 % 80);
  int16_t x = kVersion == 110 ? (int16_t)(column * 8 + k % 8) : (int16_t)column;
  DrawTextLine(x, y, (uint8_t)(k % 16), LineIndex[k]);
}

void DrawDocument() {
  int16_t rows = HasGraphicsMode() ? RowsPerPage() : kRowsWithoutMode;
  int count = LineCount;
  for (int k = 1; k <= count; ++k) {
    if (k > kLinesAtEachEnd && k <= count - kLinesAtEachEnd) k = count - kLinesAtEachEnd + 1;
    DrawLine((uint16_t)k, rows);
  }
  int16_t bottom = Screen.bottom;
  LimitToRows(bottom - 16, 16);  // the ground from B - 16, the text from B - 15
  DrawStatusLine();
  LimitToRows(bottom - 15, 15);
  for (int16_t n : {(int16_t)(LineCount - 1), (int16_t)LineCount, (int16_t)-1, (int16_t)32767})
    DrawStatusNumber(n);
  sim::ClearWriteLimit();
}

void Program(int16_t kind) {
  ClearCoreState();
  StartRuntime();
  if constexpr (kVersion == 130) SetHeapFailureHook(HeapFailureHook);
  LoadPayload();
  CheckIndex();
  AdapterKind = kind;
  EnterGraphicsMode();
  DrawDocument();
}

// The loader ends a run only in the ways the stubs define: the no-data
// message, 1.30's lack of memory, or a 1.10 run-time error with its code.
void CheckOutcome(const sim::Outcome& out) {
  if (out.ending == sim::Ending::kReturned) return;
  if (out.ending != sim::Ending::kExited) Fail("the run did not end by itself", &out);
  const std::string& text = out.stdout_text;
  bool no_data = text.find("There are no data(s) in C:\\DOC.EXE") != std::string::npos;
  bool no_memory = kVersion == 130 && text.find("Not enough memory !!") != std::string::npos;
  bool run_error = kVersion == 110 && text.find("Runtime error ") != std::string::npos;
  if (out.exit_code == 0 ? !(no_data || no_memory) : !run_error)
    Fail("the run ended in a way the stub does not define", &out);
}

void RunOn(const AdapterRun& run) {
  sim::Reset(run.machine);
  sim::MountDriveC(g_folder);
  sim::Program().image = sim::ImageFacts{};
  sim::Program().image.payload_offset = kStandInStubBytes;
  sim::StartAccessChecks();
  CheckOutcome(sim::Run([&] { Program(run.kind); }));
}

void RemoveFolder() {
  unlink((g_folder + "/DOC.EXE").c_str());
  rmdir(g_folder.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/fuzzdoc-XXXXXX";
  if (!mkdtemp(folder)) Fail("no temporary folder");
  g_folder = folder;
  atexit(RemoveFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fopen((g_folder + "/DOC.EXE").c_str(), "wb");
  if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) Fail("cannot write DOC.EXE");
  for (const AdapterRun& run : kRuns) RunOn(run);
  return 0;
}
