// cell_builder.cpp — draws every needed character once and reports those
// no font can draw, all of them, before the conversion stops.
#include "makedoc/cell_builder.h"

#include <algorithm>

#include "glyphs/missing_box.h"
#include "makedoc/char_width.h"

namespace makedoc {
namespace {

std::string Reason(RenderStatus status, const CellFont& font) {
  switch (status) {
    case RenderStatus::kMissing: return font.FontName() + " has no glyph for it";
    case RenderStatus::kEmpty: return font.FontName() + " has only an empty glyph for it";
    default: return font.FontName() + " draws it wider than its cell";
  }
}

std::string TriedList(const std::vector<std::string>& tried) {
  if (tried.empty()) return "; fontconfig knows no installed font that has it";
  std::string list = "; no other installed font has it either (tried ";
  for (size_t i = 0; i < tried.size(); ++i) list += (i ? ", " : "") + tried[i];
  return list + ")";
}

// Collects the characters that could not be drawn and ends with all of them.
class Shortfall {
 public:
  Shortfall(const BitmapSources& sources, Report* report) : sources_(sources), report_(report) {}

  void Note(char32_t c, const std::string& reason, const CodedDocument& doc) {
    auto seen = doc.first_seen.find(c);
    TextPos pos = seen != doc.first_seen.end() ? seen->second : TextPos{};
    std::string what = DescribeChar(c) + (pos.line ? "" : ", which the viewer draws itself,");
    std::string file = pos.line ? sources_.file : "";
    if (sources_.missing == MissingPolicy::kBox) {
      boxed_.insert(c);
      report_->Warn(file, pos, what + ": " + reason + "; drawn as a box");
      return;
    }
    report_->Error(file, pos, what + ": " + reason);
    ++errors_;
  }

  const std::set<char32_t>& Boxed() const { return boxed_; }

  void Finish() const {
    if (errors_ == 0) return;
    throw ToolError("", std::to_string(errors_) + " character" + (errors_ > 1 ? "s" : "") +
                            " cannot be drawn (--missing box draws a box instead)");
  }

 private:
  const BitmapSources& sources_;
  Report* report_;
  int errors_ = 0;
  std::set<char32_t> boxed_;
};

struct Source {
  const CellFont* font;
  const std::string& path;
  int pixel_size;
  int cell_width_px;
};

std::vector<uint8_t> Draw(char32_t c, const Source& from, const BitmapSources& sources,
                          const CodedDocument& doc, Shortfall* shortfall) {
  std::vector<uint8_t> rows;
  RenderStatus status = from.font->Render(c, &rows);
  if (status == RenderStatus::kOk) return rows;
  std::string reason = Reason(status, *from.font);
  if (status == RenderStatus::kTooWide && from.cell_width_px == 8 && IsEastAsianAmbiguous(c))
    reason += " (it is East Asian Ambiguous: --ambiguous wide gives it two columns)";
  if (status == RenderStatus::kMissing && sources.fallback) {
    std::vector<std::string> tried;
    if (sources.fallback->Render(c, from.cell_width_px, from.pixel_size, from.path, &rows,
                                 &tried) == RenderStatus::kOk)
      return rows;
    reason += TriedList(tried);
  }
  shortfall->Note(c, reason, doc);
  return glyphs::MissingBox(from.cell_width_px / 8);
}

payload::Font DrawFont(const CodedDocument& doc, const BitmapSources& sources,
                       Shortfall* shortfall) {
  payload::Font font;
  Source from{sources.narrow, sources.narrow_path, 16, 8};
  for (int b = 1; b < 256; ++b) {
    char32_t c = doc.cell_chars[b];
    if (c == 0 || c == ' ') continue;  // a space is blank in any font
    std::vector<uint8_t> rows = Draw(c, from, sources, doc, shortfall);
    payload::CellBitmap cell;
    std::copy(rows.begin(), rows.end(), cell.begin());
    font.SetCell(static_cast<uint8_t>(b), cell);
  }
  return font;
}

std::vector<payload::Glyph> DrawGlyphs(const CodedDocument& doc, const BitmapSources& sources,
                                       Shortfall* shortfall) {
  std::vector<payload::Glyph> glyphs;
  if (doc.glyph_chars.empty()) return glyphs;
  Source from{sources.wide, sources.wide_path, sources.wide_size, 16};
  for (char32_t c : doc.glyph_chars) {
    std::vector<uint8_t> rows = Draw(c, from, sources, doc, shortfall);
    JoinCellEdges(c, 16, &rows);
    payload::Glyph glyph;
    std::copy(rows.begin(), rows.end(), glyph.rows.begin());
    glyphs.push_back(glyph);
  }
  return glyphs;
}

}  // namespace

CellFont* FallbackFonts::Open(const FontFile& f, int cell_width_px) {
  std::string key =
      f.path + "@" + std::to_string(f.pixel_size) + "/" + std::to_string(cell_width_px);
  auto found = open_.find(key);
  if (found != open_.end()) return found->second.get();
  std::unique_ptr<CellFont> font;
  try {
    font = std::make_unique<CellFont>(f.path, f.pixel_size, cell_width_px,
                                      cell_width_px == 8 ? U"Hgjy|" : U"\u56D7\u4E2D\uFF0C\u3002");
  } catch (const ToolError&) {
    font = nullptr;  // unreadable at that size: no stand-in
  }
  CellFont* opened = font.get();
  open_.emplace(key, std::move(font));
  if (opened) order_.push_back({opened, cell_width_px});
  return opened;
}

RenderStatus FallbackFonts::Render(char32_t c, int cell_width_px, int pixel_size,
                                   const std::string& skip, std::vector<uint8_t>* rows,
                                   std::vector<std::string>* tried) {
  if (!enabled_) return RenderStatus::kMissing;
  // A font that stood in before most often has the next character too, and
  // asking it is far cheaper than asking fontconfig.
  for (const auto& [font, width] : order_) {
    if (width == cell_width_px && font->Render(c, rows) == RenderStatus::kOk)
      return RenderStatus::kOk;
  }
  for (const FontFile& f : FontsWithChar(c, pixel_size)) {
    if (f.path == skip) continue;
    CellFont* font = Open(f, cell_width_px);
    if (!font) continue;
    tried->push_back(font->FontName());
    if (font->Render(c, rows) == RenderStatus::kOk) return RenderStatus::kOk;
  }
  return RenderStatus::kMissing;
}

Bitmaps BuildBitmaps(const CodedDocument& doc, const BitmapSources& sources, Report* report) {
  Shortfall shortfall(sources, report);
  Bitmaps bitmaps{DrawFont(doc, sources, &shortfall), DrawGlyphs(doc, sources, &shortfall), {}};
  shortfall.Finish();
  bitmaps.boxed = shortfall.Boxed();
  return bitmaps;
}

}  // namespace makedoc
