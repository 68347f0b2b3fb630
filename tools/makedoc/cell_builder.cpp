// cell_builder.cpp — draws every needed character once and reports those
// no font can draw, all of them, before the conversion stops.
#include "makedoc/cell_builder.h"

#include <algorithm>
#include <stdexcept>

#include "glyphs/missing_box.h"
#include "makedoc/char_width.h"
#include "makedoc/code_point_table.h"
#include "makedoc/encoding_guess.h"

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

// Collects the characters that could not be drawn and ends with all of them,
// at most ten of each reason told one by one.
class Shortfall {
 public:
  // Keeps references to both arguments, so they must outlive this object; DrawChars holds it only
  // for its own run.
  Shortfall(const BitmapSources& sources, const NeededChars& chars, Report* report)
      : sources_(sources), chars_(chars), report_(report) {}

  // Characters are grouped by the full text of their reason, so two failures with different lists
  // of tried fonts are counted apart.
  void Note(char32_t c, const std::string& reason) {
    auto seen = chars_.first_seen.find(c);
    TextPos pos = seen != chars_.first_seen.end() ? seen->second : TextPos{};
    std::string what = DescribeChar(c) + (pos.line ? "" : ", which the viewer draws itself,");
    bool box = sources_.missing == MissingPolicy::kBox;
    if (box) boxed_.insert(c);
    auto [it, is_new] = floods_.try_emplace(
        reason, NoteFlood(pos.line ? sources_.file : "", !box,
                          std::string(" more characters: ") + reason +
                              (box ? "; drawn as boxes" : " (--missing box draws a box instead)")));
    // The map sorts by text, so this list is what lets Finish report reasons in the order they
    // were met.
    if (is_new) order_.push_back(reason);
    it->second.Add(pos, what + ": " + reason + (box ? "; drawn as a box" : ""));
    if (!box) ++errors_;
    if (!box && IsPrivateUse(c)) ++private_use_;
  }

  const std::set<char32_t>& Boxed() const { return boxed_; }

  void Finish(const std::string& private_use_hint) {
    // The collected notes go to the report before the throw below, or the error would arrive
    // without the characters it counts. With boxes wanted, errors_ stays 0 and nothing is thrown.
    for (const std::string& reason : order_) floods_.at(reason).Finish(report_);
    if (errors_ == 0) return;
    throw ToolError("", std::to_string(errors_) + " character" + (errors_ > 1 ? "s" : "") +
                            " cannot be drawn (--missing box draws a box instead)" +
                            (private_use_ ? private_use_hint : ""));
  }

 private:
  const BitmapSources& sources_;
  const NeededChars& chars_;
  Report* report_;
  std::map<std::string, NoteFlood> floods_;  // by reason
  std::vector<std::string> order_;           // reasons in the order first met
  int errors_ = 0;
  int private_use_ = 0;
  std::set<char32_t> boxed_;
};

// One chosen font with its cell: 8 pixels wide for narrow, 16 for wide. The path is held by
// reference and tells the fallback which file to pass over.
struct Source {
  const CellFont* font;
  const std::string& path;
  int pixel_size;
  int cell_width_px;
};

std::vector<uint8_t> Draw(char32_t c, const Source& from, const BitmapSources& sources,
                          Shortfall* shortfall) {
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
  shortfall->Note(c, reason);
  // A box is returned under either policy so that the loop goes on and later failures are counted
  // too; under kError, Finish throws before the result gets out. The argument is bytes per row: 8
  // / 8 = 1 for narrow, 16 / 8 = 2 for wide.
  return glyphs::MissingBox(from.cell_width_px / 8);
}

}  // namespace

CellFont* FallbackFonts::Open(const FontFile& f, int cell_width_px) {
  // The same file at another size or cell width is a separate font, so all three form the key, as
  // in "a.ttf@16/8".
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
  // A null is stored as well, so a file that failed to open is not tried again for the next
  // character. The raw pointer stays valid after the move, since the map now owns the same object.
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
    // The width must match, since a font opened for 16 pixel cells gives rows of two bytes where a
    // narrow cell takes one.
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

DrawnChars DrawChars(const NeededChars& chars, const BitmapSources& sources, Report* report,
                     const std::string& private_use_hint) {
  Shortfall shortfall(sources, chars, report);
  DrawnChars drawn;
  Source narrow{sources.narrow, sources.narrow_path, 16, 8};
  for (char32_t c : chars.narrow) drawn.narrow[c] = Draw(c, narrow, sources, &shortfall);
  if (!chars.wide.empty()) {
    Source wide{sources.wide, sources.wide_path, sources.wide_size, 16};
    // Draw dereferences the wide font, so it may be null only when this set is empty.
    for (char32_t c : chars.wide) {
      std::vector<uint8_t> rows = Draw(c, wide, sources, &shortfall);
      JoinCellEdges(c, 16, &rows);
      drawn.wide[c] = std::move(rows);
    }
  }
  shortfall.Finish(private_use_hint);
  drawn.boxed = shortfall.Boxed();
  return drawn;
}

namespace {

// Numbers the groups of characters in `drawn` that share their rows, two
// or more to a group: sorted by their rows, alike ones stand together.
void GroupAlike(const std::unordered_map<char32_t, std::vector<uint8_t>>& drawn,
                CodePointTable<const std::vector<uint8_t>*>* rows_of,
                CodePointTable<int32_t>* group_of) {
  std::vector<std::pair<const std::vector<uint8_t>*, char32_t>> order;
  order.reserve(drawn.size());
  for (const auto& [c, rows] : drawn) {
    // Stores the address of the map's own vector; a later insertion leaves it valid, but erasing
    // the entry or destroying the map does not.
    rows_of->At(c) = &rows;
    order.emplace_back(&rows, c);
  }
  // Compares the rows themselves, not the pointers, so equal bitmaps become neighbours and one
  // pass finds every group.
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return *a.first < *b.first; });
  int32_t groups = 0;
  for (size_t i = 0; i < order.size();) {
    size_t end = i + 1;
    while (end < order.size() && *order[end].first == *order[i].first) ++end;
    // Rows sorted as A A B C C give group 1 to both A, group 2 to both C, and leave B without a
    // number.
    if (end - i > 1) {
      ++groups;
      for (size_t k = i; k < end; ++k) group_of->At(order[k].second) = groups;
    }
    i = end;
  }
}

// The rows drawn for c; every character a volume holds was drawn.
const std::vector<uint8_t>& RowsOf(const CodePointTable<const std::vector<uint8_t>*>& rows,
                                   char32_t c) {
  const std::vector<uint8_t>* found = rows.Get(c);
  // Also thrown when IndexDrawnChars has not run, as the table is then still empty.
  if (!found) throw std::out_of_range("no bitmap drawn for " + DescribeChar(c));
  return *found;
}

}  // namespace

void IndexDrawnChars(DrawnChars* drawn) {
  GroupAlike(drawn->narrow, &drawn->narrow_rows, &drawn->narrow_group);
  GroupAlike(drawn->wide, &drawn->wide_rows, &drawn->wide_group);
}

Bitmaps BitmapsFor(const CodedDocument& doc, const DrawnChars& drawn) {
  Bitmaps bitmaps;
  // Starts at 1, so cell 0 keeps its initial state.
  for (int b = 1; b < 256; ++b) {
    char32_t c = doc.cell_chars[b];
    if (c == 0 || c == ' ') continue;  // a space is blank in any font
    const std::vector<uint8_t>& rows = RowsOf(drawn.narrow_rows, c);
    payload::CellBitmap cell;
    // The copy checks no length: the rows must fit the cell, which one byte a row does.
    std::copy(rows.begin(), rows.end(), cell.begin());
    bitmaps.font.SetCell(static_cast<uint8_t>(b), cell);
  }
  bitmaps.glyphs.reserve(doc.glyph_chars.size());
  // Follows the order of glyph_chars, because a glyph's position here is the index its code in the
  // text was made from.
  for (char32_t c : doc.glyph_chars) {
    const std::vector<uint8_t>& rows = RowsOf(drawn.wide_rows, c);
    payload::Glyph glyph;
    std::copy(rows.begin(), rows.end(), glyph.rows.begin());
    bitmaps.glyphs.push_back(glyph);
  }
  return bitmaps;
}

}  // namespace makedoc
