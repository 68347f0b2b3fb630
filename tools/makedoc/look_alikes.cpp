// look_alikes.cpp — groups of identical bitmaps put into code point order.
#include "makedoc/look_alikes.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace makedoc {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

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

}  // namespace makedoc
