// cell_font.h — a font read through FreeType and drawn into character cells
// of 15 pixel rows: 8 pixels wide for single-width characters, 16 for
// double-width ones.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace glyphs {

enum class RenderStatus {
  kOk,
  kMissing,  // the font has no glyph for the character
  kTooWide,  // its glyph advances further than the cell, or lands outside it
  kEmpty,    // its glyph has no ink, though the character is no space
};

// Vertical placement. The cell shows a band of 15 pixel rows of the font.
// The band is placed once per font, from the ink of reference characters
// typical of what the font is used for: that ink is centred in the 15 rows
// (an odd spare row going below, an odd excess row cut from the top). So the
// baseline lies where the font's real ascent fits, whatever its nominal
// metrics say, and every glyph of the font shares it: strokes that meet
// across cells, such as box drawing, stay aligned.
// Horizontal placement: the glyph's advance is centred in the cell; a glyph
// without advance (a combining mark) is centred by its ink.
class CellFont {
 public:
  // Throws ToolError when FreeType cannot read the font or give it that
  // pixel size (a bitmap font has only the sizes of its strikes).
  // `face`: which face of a collection (.ttc) to draw.
  CellFont(const std::string& path, int pixel_size, int cell_width_px,
           const std::u32string& reference, int face = 0);
  ~CellFont();
  CellFont(const CellFont&) = delete;
  CellFont& operator=(const CellFont&) = delete;

  // 15 rows of cell_width_px / 8 bytes each, top row first, bit 7 leftmost.
  RenderStatus Render(char32_t c, std::vector<uint8_t>* rows) const;

  // Every character the font's Unicode map holds, in code point order.
  std::vector<char32_t> Characters() const;

  // Pixel rows above the baseline that the cell shows.
  int BandTop() const { return band_top_; }
  // Rows of the reference ink that do not fit into the cell.
  int CutRows() const { return cut_rows_; }
  // "file at N px", for messages.
  const std::string& FontName() const { return name_; }

 private:
  struct Face;
  void PlaceBand(const std::u32string& reference);

  std::unique_ptr<Face> face_;
  int cell_width_px_;
  int band_top_ = 0;
  int cut_rows_ = 0;
  std::string name_;
};

}  // namespace glyphs
