// cell_builder.cpp — draws every needed character once and reports those
// the fonts cannot draw, all of them, before the conversion stops.
#include "makedoc/cell_builder.h"

#include <algorithm>

namespace makedoc {
namespace {

constexpr int kRows = payload::kCellRows;

// Outline boxes that stand in for a character a font lacks: a frame, so it
// cannot be mistaken for a space.
std::vector<uint8_t> MissingBox(int row_bytes) {
  std::vector<uint8_t> rows(static_cast<size_t>(kRows * row_bytes), 0);
  for (int r = 2; r <= 12; ++r) {
    bool edge = r == 2 || r == 12;
    uint8_t* row = &rows[static_cast<size_t>(r * row_bytes)];
    if (row_bytes == 1) {
      row[0] = edge ? 0x7E : 0x42;
    } else {
      row[0] = edge ? 0x3F : 0x20;
      row[1] = edge ? 0xFC : 0x04;
    }
  }
  return rows;
}

std::string Reason(RenderStatus status, const CellFont& font) {
  switch (status) {
    case RenderStatus::kMissing: return font.FontName() + " has no glyph for it";
    case RenderStatus::kEmpty: return font.FontName() + " has only an empty glyph for it";
    default: return font.FontName() + " draws it wider than its cell";
  }
}

// Collects the characters that could not be drawn and ends with all of them.
class Shortfall {
 public:
  Shortfall(const BitmapSources& sources, std::ostream& err) : sources_(sources), err_(err) {}

  void Note(char32_t c, RenderStatus status, const CellFont& font, const CodedDocument& doc) {
    auto seen = doc.first_seen.find(c);
    TextPos pos = seen != doc.first_seen.end() ? seen->second : TextPos{};
    std::string where = pos.line ? Where(sources_.file, pos) : "";
    std::string what = DescribeChar(c) + (pos.line ? "" : ", which the viewer draws itself,");
    std::string message = what + ": " + Reason(status, font);
    if (sources_.missing == MissingPolicy::kBox) {
      Warn(err_, where, message + "; drawn as a box");
      return;
    }
    err_ << (where.empty() ? "makedoc" : where) << ": error: " << message << '\n';
    ++errors_;
  }

  void Finish() const {
    if (errors_ == 0) return;
    throw ToolError("", std::to_string(errors_) + " character" + (errors_ > 1 ? "s" : "") +
                            " cannot be drawn (--missing box draws a box instead)");
  }

 private:
  const BitmapSources& sources_;
  std::ostream& err_;
  int errors_ = 0;
};

std::vector<uint8_t> Draw(char32_t c, const CellFont& font, int row_bytes, const CodedDocument& doc,
                          Shortfall* shortfall) {
  std::vector<uint8_t> rows;
  RenderStatus status = font.Render(c, &rows);
  if (status == RenderStatus::kOk) return rows;
  shortfall->Note(c, status, font, doc);
  return MissingBox(row_bytes);
}

payload::Font DrawFont(const CodedDocument& doc, const CellFont& narrow, Shortfall* shortfall) {
  payload::Font font;
  for (int b = 1; b < 256; ++b) {
    char32_t c = doc.cell_chars[b];
    if (c == 0 || c == ' ') continue;  // a space is blank in any font
    std::vector<uint8_t> rows = Draw(c, narrow, 1, doc, shortfall);
    payload::CellBitmap cell;
    std::copy(rows.begin(), rows.end(), cell.begin());
    font.SetCell(static_cast<uint8_t>(b), cell);
  }
  return font;
}

std::vector<payload::Glyph> DrawGlyphs(const CodedDocument& doc, const CellFont* wide,
                                       Shortfall* shortfall) {
  std::vector<payload::Glyph> glyphs;
  for (char32_t c : doc.glyph_chars) {
    std::vector<uint8_t> rows = Draw(c, *wide, 2, doc, shortfall);
    payload::Glyph glyph;
    std::copy(rows.begin(), rows.end(), glyph.rows.begin());
    glyphs.push_back(glyph);
  }
  return glyphs;
}

}  // namespace

Bitmaps BuildBitmaps(const CodedDocument& doc, const BitmapSources& sources, std::ostream& err) {
  Shortfall shortfall(sources, err);
  Bitmaps bitmaps{DrawFont(doc, *sources.narrow, &shortfall),
                  DrawGlyphs(doc, sources.wide, &shortfall)};
  shortfall.Finish();
  return bitmaps;
}

}  // namespace makedoc
