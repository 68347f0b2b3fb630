// fuzz_differential.cpp — libFuzzer target that holds the host's reader of
// documents (host/docfile) to the viewer's own loader of one stub version
// (VIEWER_VERSION) on the simulated PC: for the document of the input
// (document_input.h, its stand-in stub in every header form), each finds
// the payload its own way (the reader from the header it parses, the
// simulated PC from the header it loads), and both must find the same: the
// version, no text at all or the same glyph count, glyph bytes, font, text
// start and length.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include "docfile/docfile.h"
#include "fuzz_support.h"
#include "payload/payload.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace {

// What the loader handed the line index: where the text lies and how long.
FarPtr g_text{0, 0};
uint32_t g_length = 0;
bool g_indexed = false;

void Program() {
  StartRuntime();
  if constexpr (kVersion == 130) SetHeapFailureHook(HeapFailureHook);
  LoadPayload();
}

void Check(bool ok, const char* what, const sim::Outcome* out = nullptr) {
  if (!ok) fuzz::Fail(what, out);
}

bool SameBytes(FarPtr at, const std::vector<uint8_t>& bytes, size_t from, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (sim::PeekByte(Linear(at) + (uint32_t)i) != bytes[from + i]) return false;
  return true;
}

}  // namespace

extern "C" {
void __real_StartLineIndex(FarPtr text, uint32_t length);
void __wrap_StartLineIndex(FarPtr text, uint32_t length) {
  g_text = text;
  g_length = length;
  g_indexed = true;
  __real_StartLineIndex(text, length);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader in(data, size);
  std::vector<uint8_t> file = fuzz::DocumentFromInput(in, fuzz::Settings{});
  sim::Reset(sim::Machine::kVga);
  fuzz::WriteDocument(file);
  fuzz::ClearCoreState();
  g_indexed = false;
  fuzz::StartChecks();
  sim::Outcome out = sim::Run(Program);
  // The loader reads the document, or ends: with its no-data message, or
  // (1.10) a run-time error for a read the file is too short for.
  const bool loaded = out.ending == sim::Ending::kReturned && g_indexed;
  const bool no_memory = out.stdout_text.find("Not enough memory") != std::string::npos;

  docfile::Document doc;
  bool read = true;
  try {
    doc = docfile::ReadDocument(file);
  } catch (const docfile::DocumentError&) {
    read = false;
  }
  if (no_memory) return 0;  // the loader stopped before it found everything
  Check(read == loaded, read ? "the loader ends on a document the reader reads"
                             : "the reader refuses a document the loader reads",
        &out);
  if (!read) return 0;
  Check(doc.version == kVersion, "the reader takes the stub for another version");
  Check(GlyphCount == doc.glyphs_read, "a different glyph count");
  Check(SameBytes(FontBlock, doc.bytes, doc.FontAt(), kFontBytes), "a different font");
  const size_t glyphs_at = doc.FontAt() + kFontBytes + kCountBytes;
  Check(doc.glyph_bytes == 0 || SameBytes(GlyphTable, doc.bytes, glyphs_at, doc.glyph_bytes),
        "different glyph bytes");
  const size_t length = kVersion == 110 && doc.text_bytes > 65535 ? 65535 : doc.text_bytes;
  Check(g_length == length, "a different text length");
  Check(SameBytes(g_text, doc.bytes, doc.text_at, length), "a different text start");
  return 0;
}
