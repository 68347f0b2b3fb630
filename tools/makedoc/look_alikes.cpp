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

// Those of `more` the document lacks, or nothing when `fits` says no.
template <class Has, class Fits>
std::vector<char32_t> Lacking(const std::vector<char32_t>& more, Has&& has, Fits&& fits) {
  std::vector<char32_t> lacking;
  for (char32_t p : more)
    if (!has(p)) lacking.push_back(p);
  return fits(lacking.size()) ? lacking : std::vector<char32_t>{};
}

// The new position of each of `slots` (glyph indices or cell bytes, in
// ascending order), all drawn alike: the slots in order, given to their
// characters in order. `moved_to[s]` is where the code of slot s goes.
template <class Slot, class CharOf, class Moves>
void Reorder(const std::vector<Slot>& slots, const std::set<char32_t>& boxed, CharOf char_of,
             Moves* moved_to) {
  auto key = [&boxed](char32_t c) { return std::make_pair(boxed.count(c) ? kReplacement : c, c); };
  std::vector<std::pair<Slot, char32_t>> after;
  for (Slot s : slots) after.emplace_back(s, char_of(s));
  std::sort(after.begin(), after.end(),
            [&key](const auto& a, const auto& b) { return key(a.second) < key(b.second); });
  for (size_t i = 0; i < slots.size(); ++i) {
    (*moved_to)[after[i].first] = slots[i];
    char_of(slots[i]) = after[i].second;
  }
}

// Reorders each group that has two or more of `members` ((group, slot)
// pairs); true when a slot moved.
template <class Slot, class CharOf, class Moves>
bool OrderGroups(std::vector<std::pair<int32_t, Slot>> members, const std::set<char32_t>& boxed,
                 CharOf char_of, Moves* moved_to) {
  std::sort(members.begin(), members.end());
  bool moved = false;
  std::vector<Slot> slots;
  for (size_t i = 0; i < members.size();) {
    size_t end = i + 1;
    while (end < members.size() && members[end].first == members[i].first) ++end;
    if (end - i > 1) {
      slots.clear();
      for (size_t k = i; k < end; ++k) slots.push_back(members[k].second);
      Reorder(slots, boxed, char_of, moved_to);
      for (Slot s : slots) moved = moved || (*moved_to)[s] != s;
    }
    i = end;
  }
  return moved;
}

}  // namespace

void OrderLookAlikes(const DrawnChars& drawn, CodedDocument* doc) {
  // The groups are the whole text's (IndexDrawnChars); a volume reorders
  // those of which it holds two or more.
  std::vector<std::pair<int32_t, int>> glyph_members;
  for (size_t i = 0; i < doc->glyph_chars.size(); ++i) {
    int32_t group = drawn.wide_group.Get(doc->glyph_chars[i]);
    if (group) glyph_members.emplace_back(group, static_cast<int>(i));
  }
  std::vector<std::pair<int32_t, uint8_t>> cell_members;
  for (int b = 1; b < 256; ++b) {
    char32_t c = doc->cell_chars[b];
    int32_t group = c != 0 && !HasFixedCell(c) ? drawn.narrow_group.Get(c) : 0;
    if (group) cell_members.emplace_back(group, static_cast<uint8_t>(b));
  }
  std::vector<int> glyph_to(doc->glyph_chars.size());
  for (size_t i = 0; i < glyph_to.size(); ++i) glyph_to[i] = static_cast<int>(i);
  std::array<uint8_t, 256> cell_to;
  for (int b = 0; b < 256; ++b) cell_to[b] = static_cast<uint8_t>(b);
  bool glyphs_moved = OrderGroups(
      glyph_members, drawn.boxed,
      [doc](int i) -> char32_t& { return doc->glyph_chars[static_cast<size_t>(i)]; }, &glyph_to);
  bool cells_moved = OrderGroups(
      cell_members, drawn.boxed, [doc](uint8_t b) -> char32_t& { return doc->cell_chars[b]; },
      &cell_to);
  if (!glyphs_moved && !cells_moved) return;
  // Glyph codes come in pairs of lead bytes; every other byte is one cell
  // or a line end, which no cell is and which never moves.
  std::vector<uint8_t>& text = doc->text;
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t b = text[i];
    if (!payload::IsLeadByte(b)) {
      text[i] = cell_to[b];
      continue;
    }
    int index = payload::GlyphIndexOf({b, text[i + 1]});
    if (glyph_to[static_cast<size_t>(index)] != index) {
      payload::GlyphCode code = payload::GlyphCodeOf(glyph_to[static_cast<size_t>(index)]);
      text[i] = code.lead;
      text[i + 1] = code.trail;
    }
    ++i;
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

Companions CompanionsOf(const DrawnChars& drawn) {
  Companions companions;
  auto add = [&companions](const auto& table, const CodePointTable<int32_t>& group) {
    for (const auto& [c, more] : table)
      if (group.Get(c) && !HasFixedCell(c)) companions[c] = more;
  };
  add(drawn.preferred_wide, drawn.wide_group);
  add(drawn.preferred_narrow, drawn.narrow_group);
  return companions;
}

std::vector<char32_t> AddPreferredLookAlikes(const DrawnChars& drawn, const Limits& limits,
                                             CodedDocument* doc) {
  std::vector<char32_t> without;  // those whose look-alikes did not fit
  const size_t text_bytes = doc->text.size();
  // Only a character drawn alike another can have one preferred to it.
  auto preferred = [](const auto& table, const CodePointTable<int32_t>& group, char32_t c) {
    auto found = group.Get(c) ? table.find(c) : table.end();
    return found == table.end() ? nullptr : &found->second;
  };
  std::vector<char32_t> added;  // the few glyphs or cells given so far
  auto given = [&added](char32_t c) {
    return std::find(added.begin(), added.end(), c) != added.end();
  };
  for (size_t i = 0, used = doc->glyph_chars.size(); i < used; ++i) {
    const std::vector<char32_t>* more =
        preferred(drawn.preferred_wide, drawn.wide_group, doc->glyph_chars[i]);
    if (!more) continue;
    bool fits = true;
    for (char32_t p : Lacking(
             *more, [&](char32_t c) { return doc->CodedAsGlyph(c) || given(c); },
             [&](size_t n) {
               size_t count = doc->glyph_chars.size() + n;
               return fits = count <= limits.max_glyphs &&
                             MemoryNeeded(limits, count, text_bytes) <= limits.budget_bytes;
             })) {
      added.push_back(p);
      doc->glyph_chars.push_back(p);
    }
    if (!fits) without.push_back(doc->glyph_chars[i]);
  }
  added.clear();
  std::vector<uint8_t> free;
  for (uint8_t b : FreeCellBytes(limits.version))
    if (!doc->cell_chars[b]) free.push_back(b);
  std::reverse(free.begin(), free.end());  // handed out from the back, in their order
  for (int b = 1; b < 256; ++b) {
    if (HasFixedCell(doc->cell_chars[b])) continue;
    const std::vector<char32_t>* more =
        preferred(drawn.preferred_narrow, drawn.narrow_group, doc->cell_chars[b]);
    if (!more) continue;
    bool fits = true;
    for (char32_t p : Lacking(
             *more, [&](char32_t c) { return doc->CodedAsCell(c) || given(c); },
             [&](size_t n) { return fits = n <= free.size(); })) {
      added.push_back(p);
      doc->cell_chars[free.back()] = p;
      free.pop_back();
    }
    if (!fits) without.push_back(doc->cell_chars[b]);
  }
  return without;
}

}  // namespace makedoc
