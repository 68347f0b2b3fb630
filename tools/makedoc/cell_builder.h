// cell_builder.h — the payload's bitmaps: the single-width font and the
// glyph table, drawn from the two fonts for the characters the coding chose,
// and from other installed fonts for a character those lack.
#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "glyphs/cell_edges.h"
#include "glyphs/cell_font.h"
#include "glyphs/font_finder.h"
#include "makedoc/char_coding.h"
#include "makedoc/code_point_table.h"
#include "makedoc/diagnostics.h"
#include "makedoc/needed_chars.h"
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

// Bitmaps of the needed characters, drawn once for every volume.
struct DrawnChars {
  std::unordered_map<char32_t, std::vector<uint8_t>> narrow;  // 15 rows of 1 byte
  std::unordered_map<char32_t, std::vector<uint8_t>> wide;    // 15 rows of 2 bytes
  std::set<char32_t> boxed;  // characters no font has, drawn as glyphs::MissingBox
  // For a character the font draws exactly as others doctext prefers to it:
  // those, the most preferred first (look_alikes.h), drawn above as well.
  std::unordered_map<char32_t, std::vector<char32_t>> preferred_narrow, preferred_wide;
  // Made once everything is drawn (IndexDrawnChars), for the look-ups
  // each volume makes of its characters: each one's rows, and the group of
  // characters drawn alike (the same rows) it belongs to; 0 for none.
  CodePointTable<const std::vector<uint8_t>*> narrow_rows, wide_rows;
  CodePointTable<int32_t> narrow_group, wide_group;
};

// Draws every needed character. Each one that cannot be drawn goes to
// `report` with where it first appears (at most ten of one reason, then a
// count); unless boxes are wanted, a ToolError follows once all of them are
// counted. `hint` ends that error when a private-use character is among
// them (an encoding that is probably wrong).
DrawnChars DrawChars(const NeededChars& chars, const BitmapSources& sources, Report* report,
                     const std::string& private_use_hint = "");

// Indexes what is drawn, once every character is: after DrawChars and
// whatever else adds to it.
void IndexDrawnChars(DrawnChars* drawn);

struct Bitmaps {
  payload::Font font;                  // cells of doc.cell_chars; cell 0 and unused cells blank
  std::vector<payload::Glyph> glyphs;  // glyph i for doc.glyph_chars[i]
};

// One volume's font and glyphs, from the characters drawn for the whole text.
Bitmaps BitmapsFor(const CodedDocument& doc, const DrawnChars& drawn);

}  // namespace makedoc
