// fuzz_reader.cpp — libFuzzer target for the host's reader of document
// executables (host/docfile), which every tool reads through. The first
// byte chooses: bit 0 the rest as the whole file (any bytes) or as a
// document section (document_input.h) behind the stand-in stub of 1.10
// (bit 3) or 1.30; bits 1-2 mod 3 the version asked for (the stub's, 110,
// 130). Whatever the file, the reader either refuses it with its own error
// or gives parts that lie inside it where the viewer finds them, and lines
// that hold no line end of the version.
#include <stdint.h>

#include <string>
#include <vector>

#include "docfile/docfile.h"
#include "document_input.h"
#include "host_support.h"

namespace {

constexpr int kAsked[] = {0, 110, 130};

void Check(bool ok, const std::string& what) {
  if (!ok) fuzz::HostFail("reader", what);
}

// The parts as the viewer's loader finds them: the glyphs' bytes 30 x N in
// 16 bits behind the count, the text behind them to the end of the file.
void CheckParts(const docfile::Document& d) {
  const size_t glyphs_at = d.image.payload_at + kFontBytes + kCountBytes;
  Check(d.glyph_bytes == (uint16_t)(d.glyph_count * kGlyphBytes),
        "glyph bytes not 30 x N in 16 bits");
  Check(d.glyphs_read == d.glyph_bytes / kGlyphBytes, "glyphs read not the whole glyphs");
  Check(d.text_at == glyphs_at + d.glyph_bytes, "text not behind the glyphs");
  Check(d.text_bytes >= 1 && d.text_at + d.text_bytes == d.bytes.size(), "text not to the end");
  Check(d.version == 110 || d.version == 130, "no version");
}

void Use(const docfile::Document& d) {
  unsigned sum = 0;
  for (int c = 0; c < 256; ++c) sum += d.CellBitmap((uint8_t)c)[0];
  for (size_t g = 0; g < d.glyphs_read; ++g) sum += d.GlyphBitmap(g)[0];
  docfile::Settings s = d.SavedSettings();
  sum += s.present ? s.text : 0;
  // 1.10 indexes a line behind every CR LF (a lone CR only ends the drawing),
  // 1.30 behind every NUL.
  const std::string end = d.version == 110 ? std::string("\r\n") : std::string(1, '\0');
  docfile::Lines lines = docfile::SplitLines(d);
  for (const std::string& line : lines.lines)
    Check(line.find(end) == std::string::npos, "a line end inside a line");
  (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader in(data, size);
  const uint8_t mode = in.Byte();
  const int asked = kAsked[(mode >> 1) % 3];
  std::vector<uint8_t> bytes = (mode & 1) ? in.Rest()
                                          : fuzz::DocumentFromInput(in, fuzz::Settings{},
                                                                    (mode & 8) ? 110 : 130);
  try {
    docfile::Image image = docfile::ReadImage(bytes);
    Check(image.payload_at != 0, "no payload offset");
  } catch (const docfile::DocumentError&) {
  }
  try {
    docfile::Document d = docfile::ReadDocument(bytes, asked);
    CheckParts(d);
    Use(d);
  } catch (const docfile::DocumentError&) {
  }
  return 0;
}
