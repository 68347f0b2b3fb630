// fuzz_document.cpp — libFuzzer target for the loader and the renderer of
// one stub version (VIEWER_VERSION): the input chooses an adapter (its first
// byte, mod 5: CGA, EGA, Hercules, VGA, or a kind detection may report that
// has no graphics mode) and a document (fuzz_support.h), which the core
// loads and indexes and then draws, line by line and the status line, on a
// simulated PC with the tighter access checks of fuzz_support.cpp.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "fuzz_support.h"
#include "payload/payload.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "viewer/viewer.h"

namespace {

constexpr int kLinesAtEachEnd = 20;  // the first and the last lines are drawn
constexpr int16_t kRowsWithoutMode = 25;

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

void CheckIndex() {
  if (LineCount >= kLineIndexEntries) fuzz::Fail("LineCount past the index");
  if (kVersion == 110 && LineCount == 0) fuzz::Fail("a 1.10 text without a line");
}

// Each line as the page draws it, at column 0 in colour 15, then again from
// a column and in a colour that vary with the line, as the overlays draw
// their texts; each text row of the page takes its turn. The wrapped
// DrawTextLine limits the writes to the cells of that row from that column.
void DrawLine(uint16_t k, int16_t rows) {
  int16_t y = (int16_t)(15 * ((k - 1) % rows));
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
  DrawStatusLine();  // the wrapped ones keep to the status band
  for (int16_t n : {(int16_t)(LineCount - 1), (int16_t)LineCount, (int16_t)-1, (int16_t)32767})
    DrawStatusNumber(n);
}

void Program(int16_t kind) {
  StartRuntime();
  if constexpr (kVersion == 130) SetHeapFailureHook(HeapFailureHook);
  LoadPayload();
  CheckIndex();
  AdapterKind = kind;
  if (!EnterGraphicsMode()) fuzz::Fail("the adapter of the machine was not found");
  DrawDocument();
}

// The loader ends a run only in the ways the stubs define: the no-data
// message, 1.30's lack of memory, or a 1.10 run-time error with its code.
void CheckOutcome(const sim::Outcome& out) {
  if (out.ending == sim::Ending::kReturned) return;
  if (out.ending != sim::Ending::kExited) fuzz::Fail("the run did not end by itself", &out);
  const std::string& text = out.stdout_text;
  bool no_data = text.find("There are no data(s) in C:\\DOC.EXE") != std::string::npos;
  bool no_memory = kVersion == 130 && text.find("Not enough memory !!") != std::string::npos;
  bool run_error = kVersion == 110 && text.find("Runtime error ") != std::string::npos;
  if (out.exit_code == 0 ? !(no_data || no_memory) : !run_error)
    fuzz::Fail("the run ended in a way the stub does not define", &out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader in(data, size);
  const AdapterRun& run = kRuns[in.Byte() % (sizeof kRuns / sizeof kRuns[0])];
  std::vector<uint8_t> doc = fuzz::DocumentFromInput(in, fuzz::Settings{});
  sim::Reset(run.machine);
  fuzz::WriteDocument(doc);
  fuzz::ClearCoreState();
  fuzz::StartChecks();
  CheckOutcome(sim::Run([&] { Program(run.kind); }));
  return 0;
}
