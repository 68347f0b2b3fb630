// fuzz_recovery.cpp — libFuzzer target for doctext's recovery of a text
// from a document's bitmaps: the document of the input (document_input.h;
// the first byte's bit 0 chooses 1.10), its cells and glyphs drawn from
// makedoc's fonts with bits 3-5 pixels of the cells turned over, recognised among those
// fonts (the references made once a process): exact matches, and nearest
// ones below and above the threshold (bits 1-2). Far slower a run than
// the others: each bitmap is compared with thousands of references, so the
// documents hold at most 3 glyphs (the count and the glyphs present taken
// mod 4).
#include <stdint.h>

#include <string>
#include <vector>

#include "docfile/docfile.h"
#include "document_input.h"
#include "glyphs/font_choice.h"
#include "host_support.h"
#include "recovery/font_references.h"
#include "recovery/recover.h"
#include "recovery/references.h"

namespace {

constexpr double kThresholds[] = {0.6, 0.0, 0.95, 1.0};

struct Fonts {
  std::vector<recovery::Reference> narrow, wide;
};

const Fonts& References() {
  static const Fonts fonts = [] {
    glyphs::FontChoice choice;
    Fonts f;
    f.narrow = recovery::NarrowReferences(
        *glyphs::OpenNarrowFont(glyphs::NarrowFontPath(choice), choice));
    f.wide = recovery::WideReferences(*glyphs::OpenWideFont(glyphs::WideFontPath(choice), choice));
    return f;
  }();
  return fonts;
}

// doctext's own, without its cache: made at the first document.
recovery::FontReferences& Recognising() {
  static recovery::FontReferences fonts(glyphs::FontChoice{}, "");
  return fonts;
}

// Row r of a bitmap, bit 15 its leftmost pixel.
uint16_t Row(const recovery::Bits& b, int r) { return (uint16_t)(b.w[r / 4] >> (16 * (r % 4))); }

// The document's cells and glyphs drawn as makedoc's fonts draw characters
// (so they match exactly, as in a document makedoc made), then `flips`
// pixels of the cells turned over (so those match only nearly, or not at
// all). The glyphs stay exact: a glyph matched only nearly is looked for in
// every installed Chinese font, which takes 2 GB and minutes under the
// sanitizers, more than a fuzz run may.
void Redraw(std::vector<uint8_t>* file, const docfile::Document& d, int flips, size_t seed) {
  const Fonts& f = References();
  const size_t font_at = d.FontAt(), glyphs_at = font_at + kFontBytes + kCountBytes;
  for (size_t c = 1; c < 256 && !f.narrow.empty(); ++c)
    for (int r = 0; r < kCellRows; ++r)
      (*file)[font_at + c * kCellRows + r] = (uint8_t)(Row(f.narrow[c * 97 % f.narrow.size()].bits, r) >> 8);
  for (size_t g = 0; g < d.glyphs_read && !f.wide.empty(); ++g)
    for (int r = 0; r < kCellRows; ++r) {
      uint16_t row = Row(f.wide[g * 131 % f.wide.size()].bits, r);
      (*file)[glyphs_at + g * kGlyphBytes + 2 * r] = (uint8_t)(row >> 8);
      (*file)[glyphs_at + g * kGlyphBytes + 2 * r + 1] = (uint8_t)row;
    }
  for (int i = 0; i < flips; ++i)
    (*file)[font_at + (seed * 7919 + (size_t)i * 104729) % kFontBytes] ^= (uint8_t)(1 << (i % 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> input(data, data + size);
  for (size_t at : {2, 3, 4})  // the count's bytes and the glyphs present
    if (at < input.size()) input[at] &= at == 3 ? 0 : 3;
  fuzz::Reader in(input.data(), input.size());
  const uint8_t mode = in.Byte();
  std::vector<uint8_t> bytes =
      fuzz::DocumentFromInput(in, fuzz::Settings{}, (mode & 1) ? 110 : 130);
  docfile::Document doc;
  try {
    Redraw(&bytes, docfile::ReadDocument(bytes), (mode >> 3) & 7, size);
    doc = docfile::ReadDocument(bytes);
  } catch (const docfile::DocumentError&) {
    return 0;
  }
  recovery::Recogniser recogniser{&Recognising(), kThresholds[(mode >> 1) & 3]};
  recovery::Recovered text = recovery::RecoverText(doc, recogniser);
  if (text.lines.size() != docfile::SplitLines(doc).lines.size())
    fuzz::HostFail("recovery", "not a line for every line of the text");
  if (text.replaced > text.characters || text.approximate > text.characters)
    fuzz::HostFail("recovery", "more characters counted than recovered");
  return 0;
}
