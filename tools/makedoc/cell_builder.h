// cell_builder.h — the payload's bitmaps: the single-width font and the
// glyph table, drawn from the two fonts for the characters the coding chose.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "makedoc/cell_font.h"
#include "makedoc/char_coding.h"
#include "payload_writer/payload_writer.h"

namespace makedoc {

// What to do with a character that a font cannot draw.
enum class MissingPolicy {
  kError,  // stop: a blank would silently lose the character
  kBox,    // draw a visible box in its place, with a warning
};

struct BitmapSources {
  const CellFont* narrow;
  const CellFont* wide;  // may be null when the text has no double-width character
  MissingPolicy missing;
  std::string file;  // the input, for locating characters in messages
};

struct Bitmaps {
  payload::Font font;                  // cells of doc.cell_chars; cell 0 and unused cells blank
  std::vector<payload::Glyph> glyphs;  // glyph i for doc.glyph_chars[i]
};

// Draws every character the document needs. Each one that cannot be drawn
// is reported on `err` with where it first appears; unless boxes are
// wanted, a ToolError follows once all of them are reported.
Bitmaps BuildBitmaps(const CodedDocument& doc, const BitmapSources& sources, std::ostream& err);

}  // namespace makedoc
