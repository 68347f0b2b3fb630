// cell_builder.h — the payload's bitmaps: the single-width font and the
// glyph table, drawn from the two fonts for the characters the coding chose,
// and from other installed fonts for a character those lack.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "glyphs/cell_edges.h"
#include "glyphs/cell_font.h"
#include "glyphs/font_finder.h"
#include "makedoc/char_coding.h"
#include "makedoc/diagnostics.h"
#include "payload_writer/payload_writer.h"

namespace makedoc {

using glyphs::CellFont;
using glyphs::FontFile;
using glyphs::FontsWithChar;
using glyphs::JoinCellEdges;
using glyphs::RenderStatus;

// What to do with a character that no font can draw.
enum class MissingPolicy {
  kError,  // stop: a blank would silently lose the character
  kBox,    // draw a visible box in its place, with a warning
};

// Fonts that stand in for the chosen ones, found through fontconfig and
// opened once each.
class FallbackFonts {
 public:
  explicit FallbackFonts(bool enabled) : enabled_(enabled) {}
  // Draws c from the first installed font (other than `skip`) that has it;
  // kMissing when none does. `tried` gets the names of the fonts tried.
  RenderStatus Render(char32_t c, int cell_width_px, int pixel_size, const std::string& skip,
                      std::vector<uint8_t>* rows, std::vector<std::string>* tried);

 private:
  CellFont* Open(const FontFile& f, int cell_width_px);

  bool enabled_;
  std::map<std::string, std::unique_ptr<CellFont>> open_;  // null: unusable
  std::vector<std::pair<CellFont*, int>> order_;           // usable ones, first opened first
};

struct BitmapSources {
  const CellFont* narrow;
  const CellFont* wide;  // may be null when the text has no double-width character
  MissingPolicy missing;
  std::string file;         // the input, for locating characters in messages
  FallbackFonts* fallback;  // may be null: no stand-ins
  std::string narrow_path;  // the chosen fonts' files, not to be tried again
  std::string wide_path;
  int wide_size = 15;
};

struct Bitmaps {
  payload::Font font;                  // cells of doc.cell_chars; cell 0 and unused cells blank
  std::vector<payload::Glyph> glyphs;  // glyph i for doc.glyph_chars[i]
  std::set<char32_t> boxed;            // characters no font has, drawn as glyphs::MissingBox
};

// Draws every character the document needs. Each one that cannot be drawn
// goes to `report` with where it first appears; unless boxes are wanted, a
// ToolError follows once all of them are reported.
Bitmaps BuildBitmaps(const CodedDocument& doc, const BitmapSources& sources, Report* report);

}  // namespace makedoc
