// look_alikes.cpp — groups of identical bitmaps put into code point order.
#include "makedoc/look_alikes.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

namespace makedoc {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

using DrawnMap = std::unordered_map<char32_t, std::vector<uint8_t>>;

// The characters preferred to each of `drawn`'s in `table`, drawn by `font`
// into `drawn` too; only where each draws exactly as the character itself
// (the table is this font's, so it always should).
void DrawPreferred(const recovery::LookAlikes& table, const CellFont& font, bool wide,
                   const std::set<char32_t>& boxed, DrawnMap* drawn,
                   std::unordered_map<char32_t, std::vector<char32_t>>* preferred) {
  std::vector<char32_t> text_chars;
  // A blank cell is what a cell without a character is too: no order of
  // blank cells tells a reader anything (every glyph is some character's).
  for (const auto& [c, rows] : *drawn)
    if (!boxed.count(c) &&
        (wide || std::any_of(rows.begin(), rows.end(), [](uint8_t r) { return r != 0; })))
      text_chars.push_back(c);
  std::vector<uint8_t> rows;
  for (char32_t c : text_chars) {
    std::vector<char32_t> more = table.PreferredTo(c);
    bool alike = !more.empty();
    for (size_t i = 0; alike && i < more.size(); ++i) {
      auto known = drawn->find(more[i]);
      if (known != drawn->end()) {
        alike = known->second == drawn->at(c);
        continue;
      }
      alike = font.Render(more[i], &rows) == RenderStatus::kOk;
      if (wide) JoinCellEdges(more[i], 16, &rows);
      alike = alike && rows == drawn->at(c);
      if (alike) (*drawn)[more[i]] = rows;
    }
    if (alike) (*preferred)[c] = std::move(more);
  }
}

size_t TextBytes(const CodedDocument& doc, int version) {
  size_t bytes = 0;
  for (const std::string& line : doc.lines) bytes += line.size() + 1;  // CR, or NUL
  if (version == 110 && !doc.lines.empty()) bytes += doc.lines.size() - 1;  // LF between lines
  return bytes;
}

bool HasFixedCell(char32_t c) {
  return (c >= 0x20 && c < 0x7F) || c == '\t' || c == kUpArrow || c == kDownArrow;
}

// Those of `more` the document lacks, or nothing when `fits` says no.
template <class Has, class Fits>
std::vector<char32_t> Lacking(const std::vector<char32_t>& more, Has&& has, Fits&& fits) {
  std::vector<char32_t> lacking;
  for (char32_t p : more)
    if (!has(p)) lacking.push_back(p);
  return fits(lacking.size()) ? lacking : std::vector<char32_t>{};
}

// The new position of each of `slots` (glyph indices or cell bytes), all
// drawn alike: the slots in order, given to their characters in order.
template <class Slot>
void Reorder(std::vector<Slot> slots, const std::set<char32_t>& boxed,
             const std::function<char32_t&(Slot)>& char_of, std::map<Slot, Slot>* moves) {
  auto key = [&boxed](char32_t c) { return std::make_pair(boxed.count(c) ? kReplacement : c, c); };
  std::vector<std::pair<Slot, char32_t>> before;
  for (Slot s : slots) before.emplace_back(s, char_of(s));
  std::vector<std::pair<Slot, char32_t>> after = before;
  std::sort(after.begin(), after.end(),
            [&key](const auto& a, const auto& b) { return key(a.second) < key(b.second); });
  std::sort(slots.begin(), slots.end());
  for (size_t i = 0; i < slots.size(); ++i) {
    if (after[i].first != slots[i]) (*moves)[after[i].first] = slots[i];
    char_of(slots[i]) = after[i].second;
  }
}

template <class Slot, class Bitmap>
void OrderGroups(const std::map<Bitmap, std::vector<Slot>>& groups,
                 const std::set<char32_t>& boxed,
                 const std::function<char32_t&(Slot)>& char_of, std::map<Slot, Slot>* moves) {
  for (const auto& [bitmap, slots] : groups)
    if (slots.size() > 1) Reorder(slots, boxed, char_of, moves);
}

}  // namespace

void OrderLookAlikes(const Bitmaps& bitmaps, CodedDocument* doc) {
  // Sorted by a hash of the bitmap, alike glyphs stand together; only runs
  // of equal bitmaps become groups (a sort of numbers instead of a tree of
  // every glyph: this runs per volume).
  std::vector<std::pair<uint64_t, int>> order;
  for (size_t i = 0; i < bitmaps.glyphs.size(); ++i) {
    uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (uint8_t b : bitmaps.glyphs[i].rows) hash = (hash ^ b) * 1099511628211u;
    order.emplace_back(hash, static_cast<int>(i));
  }
  std::sort(order.begin(), order.end());
  auto rows = [&bitmaps](int i) -> const auto& {
    return bitmaps.glyphs[static_cast<size_t>(i)].rows;
  };
  std::map<std::array<uint8_t, payload::kGlyphBytes>, std::vector<int>> glyph_groups;
  for (size_t i = 0; i < order.size(); ++i) {
    for (size_t j = i + 1; j < order.size() && order[j].first == order[i].first; ++j) {
      if (rows(order[j].second) != rows(order[i].second)) continue;
      std::vector<int>& group = glyph_groups[rows(order[i].second)];
      if (group.empty() || group.back() != order[i].second) group.push_back(order[i].second);
      group.push_back(order[j].second);
    }
  }
  for (auto& [bitmap, group] : glyph_groups) {  // a run of three meets some twice
    std::sort(group.begin(), group.end());
    group.erase(std::unique(group.begin(), group.end()), group.end());
  }
  std::map<payload::CellBitmap, std::vector<uint8_t>> cell_groups;
  for (int b = 1; b < 256; ++b) {
    char32_t c = doc->cell_chars[b];
    bool fixed = (c >= 0x20 && c < 0x7F) || b == kUpArrowCell || b == kDownArrowCell;
    if (c != 0 && !fixed) cell_groups[bitmaps.font.Cell(static_cast<uint8_t>(b))].push_back(
        static_cast<uint8_t>(b));
  }
  std::map<int, int> glyph_moves;
  std::map<uint8_t, uint8_t> cell_moves;
  OrderGroups<int>(glyph_groups, bitmaps.boxed,
                   [doc](int i) -> char32_t& { return doc->glyph_chars[static_cast<size_t>(i)]; },
                   &glyph_moves);
  OrderGroups<uint8_t>(cell_groups, bitmaps.boxed,
                       [doc](uint8_t b) -> char32_t& { return doc->cell_chars[b]; },
                       &cell_moves);
  if (glyph_moves.empty() && cell_moves.empty()) return;
  // Glyph codes come in pairs of lead bytes; every other byte is one cell.
  for (std::string& line : doc->lines) {
    for (size_t i = 0; i < line.size(); ++i) {
      uint8_t b = static_cast<uint8_t>(line[i]);
      if (payload::IsLeadByte(b) && i + 1 < line.size()) {
        int index = payload::GlyphIndexOf({b, static_cast<uint8_t>(line[i + 1])});
        auto moved = glyph_moves.find(index);
        if (moved != glyph_moves.end()) {
          payload::GlyphCode code = payload::GlyphCodeOf(moved->second);
          line[i] = static_cast<char>(code.lead);
          line[i + 1] = static_cast<char>(code.trail);
        }
        ++i;
      } else {
        auto moved = cell_moves.find(b);
        if (moved != cell_moves.end()) line[i] = static_cast<char>(moved->second);
      }
    }
  }
}

void DrawPreferredLookAlikes(recovery::FontReferences* references, const CellFont& narrow,
                             const CellFont* wide, DrawnChars* drawn) {
  bool cells = std::any_of(drawn->narrow.begin(), drawn->narrow.end(),
                           [](const auto& c) { return !HasFixedCell(c.first); });
  if (cells)
    DrawPreferred(references->NarrowLookAlikes(), narrow, false, drawn->boxed, &drawn->narrow,
                  &drawn->preferred_narrow);
  if (wide && !drawn->wide.empty())
    DrawPreferred(references->WideLookAlikes(), *wide, true, drawn->boxed, &drawn->wide,
                  &drawn->preferred_wide);
}

void AddPreferredLookAlikes(const DrawnChars& drawn, const Limits& limits, CodedDocument* doc) {
  size_t text_bytes = TextBytes(*doc, limits.version);
  std::set<char32_t> glyphs(doc->glyph_chars.begin(), doc->glyph_chars.end());
  for (size_t i = 0, used = doc->glyph_chars.size(); i < used; ++i) {
    auto found = drawn.preferred_wide.find(doc->glyph_chars[i]);
    if (found == drawn.preferred_wide.end()) continue;
    for (char32_t p : Lacking(
             found->second, [&](char32_t c) { return glyphs.count(c) > 0; },
             [&](size_t n) {
               size_t count = doc->glyph_chars.size() + n;
               return count <= limits.max_glyphs &&
                      MemoryNeeded(limits, count, text_bytes) <= limits.budget_bytes;
             })) {
      glyphs.insert(p);
      doc->glyph_chars.push_back(p);
    }
  }
  std::set<char32_t> cells;
  std::vector<uint8_t> free;
  for (uint8_t b : FreeCellBytes(limits.version))
    if (!doc->cell_chars[b]) free.push_back(b);
  std::reverse(free.begin(), free.end());  // handed out from the back, in their order
  for (char32_t c : doc->cell_chars) cells.insert(c);
  for (int b = 1; b < 256; ++b) {
    auto found = drawn.preferred_narrow.find(doc->cell_chars[b]);
    if (found == drawn.preferred_narrow.end() || HasFixedCell(doc->cell_chars[b])) continue;
    for (char32_t p : Lacking(
             found->second, [&](char32_t c) { return cells.count(c) > 0; },
             [&](size_t n) { return n <= free.size(); })) {
      cells.insert(p);
      doc->cell_chars[free.back()] = p;
      free.pop_back();
    }
  }
}

}  // namespace makedoc
