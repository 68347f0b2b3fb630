// joined_documents.cpp — several documents in one coding. Each document
// numbers its glyphs and hands out its cells beyond ASCII on its own, so a
// glyph code or byte means nothing outside its document: both are mapped by
// their bitmap (and, for bitmaps a document holds more than once, by which
// of them it is), so what looks the same is one glyph or cell in the whole.
#include "makedoc/joined_documents.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <numeric>
#include <set>
#include <utility>

#include "makedoc/char_coding.h"

namespace makedoc {
namespace {

// A bitmap, and which of its kind: the character doctext reads it as where
// several characters draw it (above 0), else its place among the document's
// bitmaps drawn alike (Rank).
using GlyphKey = std::pair<docfile::Glyph, int>;
using CellKey = std::pair<docfile::Cell, int>;

int Rank(int place) { return -1 - place; }

bool IsLead(uint8_t b) { return IsLeadByte(b); }
bool IsAsciiCell(uint8_t b) { return b == '\t' || (b >= 0x20 && b <= 0x7E); }
// The cells every payload has at the same bytes, never read as a tie.
bool IsFixedCell(uint8_t b) { return IsAsciiCell(b) || b == kUpArrowCell || b == kDownArrowCell; }
bool IsBlank(const docfile::Cell& cell) {
  return std::all_of(cell.begin(), cell.end(), [](uint8_t r) { return r == 0; });
}

// Whether the bytes at i open a glyph code under `version`'s rules.
bool OpensCode(const std::string& line, size_t i, int version) {
  if (!IsLead((uint8_t)line[i]) || i + 1 >= line.size()) return false;
  return version == 110 || IsLead((uint8_t)line[i + 1]);
}

int IndexAt(const std::string& line, size_t i) {
  return ((uint8_t)line[i] - kFirstLeadByte) * kCodesPerLead + ((uint8_t)line[i + 1] - kFirstLeadByte);
}

void PutCode(std::string* out, int index) {
  payload::GlyphCode c = payload::GlyphCodeOf(index);
  out->push_back((char)c.lead);
  out->push_back((char)c.trail);
}

// The cells the text uses, its lines read as the viewer pairs their bytes.
std::array<bool, 256> UsedCells(const docfile::Document& doc,
                                const std::vector<std::string>& lines) {
  std::array<bool, 256> used{};
  for (const std::string& line : lines)
    for (size_t i = 0; i < line.size(); ++i) {
      if (OpensCode(line, i, doc.version)) ++i;
      else used[(uint8_t)line[i]] = true;
    }
  return used;
}

// The cells doctext reads as one kind, by bitmap, in byte order: those the
// text uses beyond the fixed ones, and those it does not use that draw as
// one it does (not blank ones: every cell without a character is blank).
std::map<docfile::Cell, std::vector<uint8_t>> CellKinds(const docfile::Document& doc,
                                                        const std::vector<std::string>& lines) {
  std::array<bool, 256> used = UsedCells(doc, lines);
  std::set<docfile::Cell> drawn;
  for (int b = 0; b < 256; ++b)
    if (used[b] && !IsFixedCell((uint8_t)b) && !IsBlank(doc.CellBitmap((uint8_t)b)))
      drawn.insert(doc.CellBitmap((uint8_t)b));
  std::map<docfile::Cell, std::vector<uint8_t>> kinds;
  for (int b = 0; b < 256; ++b) {
    docfile::Cell cell = doc.CellBitmap((uint8_t)b);
    if (!IsFixedCell((uint8_t)b) && (used[b] || (b > 0 && drawn.count(cell))))
      kinds[cell].push_back((uint8_t)b);
  }
  return kinds;
}

// Every glyph is read, used or not: the glyph indices of each bitmap.
std::map<docfile::Glyph, std::vector<size_t>> GlyphKinds(const docfile::Document& doc) {
  std::map<docfile::Glyph, std::vector<size_t>> kinds;
  for (size_t i = 0; i < doc.glyphs_read; ++i) kinds[doc.GlyphBitmap(i)].push_back(i);
  return kinds;
}

// The character doctext reads each of `members` (one bitmap's glyphs or
// cells, in their order) as, into `tags`, where `table` has that bitmap
// drawn by several characters.
template <class Id, class Tags>
void NameTies(const recovery::LookAlikes* table, const recovery::Bits& bits,
              const std::vector<Id>& members, Tags* tags) {
  if (!table) return;
  std::vector<char32_t> chars = recovery::TieOrder(table->Twins(bits), members.size());
  for (size_t k = 0; k < chars.size(); ++k) (*tags)[members[k]] = (int)chars[k];
}

// Gives the glyphs (or cells) of each bitmap whose characters are known the
// slots of that bitmap in the code point order of their characters:
// `moved_to[slot]` is where a code of that slot goes. True when one moved.
template <class Bitmap, class Slot, class Moves>
bool OrderKinds(const std::map<std::pair<Bitmap, int>, Slot>& slots, Moves* moved_to) {
  bool moved = false;
  std::vector<Slot> by_char, by_slot;
  for (auto kind = slots.begin(); kind != slots.end();) {
    by_char.clear();
    auto end = kind;
    for (; end != slots.end() && end->first.first == kind->first.first; ++end)
      if (end->first.second > 0) by_char.push_back(end->second);  // the map keeps them in order
    by_slot = by_char;
    std::sort(by_slot.begin(), by_slot.end());
    for (size_t k = 0; k < by_char.size(); ++k) {
      (*moved_to)[by_char[k]] = by_slot[k];
      moved = moved || by_char[k] != by_slot[k];
    }
    kind = end;
  }
  return moved;
}

// How the glyphs and cells of one document map into the joined coding.
class Merger {
 public:
  Merger(int target, const TieTables* ties) : target_(target), free_(FreeCellBytes(target)), ties_(ties) {}

  void Add(const docfile::Document& doc, const std::vector<std::string>& lines,
           const std::string& name, JoinedText* joined) {
    if (joined->starts.empty()) joined->font = FontOf(doc);
    TagKinds(doc, lines);
    std::vector<int> glyph_map = MapGlyphs(doc, joined);
    std::map<uint8_t, uint8_t> cell_map;
    joined->starts.push_back(joined->lines.size());
    for (const std::string& line : lines) {
      std::string out;
      for (size_t i = 0; i < line.size(); ++i) {
        if (OpensCode(line, i, doc.version)) {
          int index = IndexAt(line, i);
          if (index >= 0 && index < (int)glyph_map.size()) {
            PutCode(&out, glyph_map[(size_t)index]);
          } else {  // a code past the glyphs: drawn as a box either way
            out.append(line, i, 2);
          }
          ++i;
          continue;
        }
        out.push_back((char)CellFor(doc, (uint8_t)line[i], name, joined, &cell_map));
      }
      joined->lines.push_back(std::move(out));
      joined->files.push_back(name);
    }
    KeepCellsDrawnAlike(doc, name, joined, &cell_map);
  }

  // Bitmaps drawn alike go up with the code points of their characters
  // (look_alikes.h), whichever document each came from: the joined glyphs
  // and cells of each such bitmap are given to its characters in that
  // order, and the lines rewritten to match. What each line shows stays.
  void OrderTies(JoinedText* joined) const {
    std::vector<int> glyph_to(joined->glyphs.size());
    std::iota(glyph_to.begin(), glyph_to.end(), 0);
    std::array<uint8_t, 256> cell_to;
    std::iota(cell_to.begin(), cell_to.end(), 0);
    bool glyphs_moved = OrderKinds(glyphs_, &glyph_to);
    if (!OrderKinds(cells_, &cell_to) && !glyphs_moved) return;
    for (std::string& line : joined->lines)
      for (size_t i = 0; i < line.size(); ++i) {
        if (!OpensCode(line, i, target_)) {
          line[i] = (char)cell_to[(uint8_t)line[i]];
          continue;
        }
        int index = IndexAt(line, i);
        if (index >= 0 && index < (int)glyph_to.size()) {
          payload::GlyphCode c = payload::GlyphCodeOf(glyph_to[(size_t)index]);
          line[i] = (char)c.lead, line[i + 1] = (char)c.trail;
        }
        ++i;
      }
  }

 private:
  // Which of its kind each glyph and cell of `doc` is (GlyphKey): by its
  // place among those drawn alike, or, with the tables, by the character
  // doctext reads it as.
  void TagKinds(const docfile::Document& doc, const std::vector<std::string>& lines) {
    std::map<docfile::Cell, int> seen;
    for (int b = 0; b < 256; ++b) cell_tag_[b] = Rank(seen[doc.CellBitmap((uint8_t)b)]++);
    glyph_tag_.clear();
    std::map<docfile::Glyph, int> rank;
    for (size_t i = 0; i < doc.glyphs_read; ++i) glyph_tag_.push_back(Rank(rank[doc.GlyphBitmap(i)]++));
    if (!ties_) return;
    for (const auto& [cell, bytes] : CellKinds(doc, lines))
      NameTies(ties_->narrow, recovery::BitsOf(cell.data(), 1), bytes, &cell_tag_);
    for (const auto& [glyph, ids] : GlyphKinds(doc))
      NameTies(ties_->wide, recovery::BitsOf(glyph.data(), 2), ids, &glyph_tag_);
  }

  static payload::Font FontOf(const docfile::Document& doc) {
    payload::Font font;
    std::copy_n(doc.bytes.begin() + (long)doc.FontAt(), payload::kFontBytes, font.cells.begin());
    return font;
  }

  std::vector<int> MapGlyphs(const docfile::Document& doc, JoinedText* joined) {
    std::vector<int> map;
    for (size_t i = 0; i < doc.glyphs_read; ++i) {
      docfile::Glyph g = doc.GlyphBitmap(i);
      GlyphKey key{g, glyph_tag_[i]};
      auto found = glyphs_.find(key);
      if (found == glyphs_.end()) {
        found = glyphs_.emplace(key, (int)joined->glyphs.size()).first;
        payload::Glyph glyph;
        std::copy(g.begin(), g.end(), glyph.rows.begin());
        joined->glyphs.push_back(glyph);
      }
      map.push_back(found->second);
    }
    return map;
  }

  // ASCII keeps its byte (the viewers' own labels are drawn from those
  // cells); any other byte goes to the cell that draws it alike, else to its
  // own value while that is free, else to a free cell of the target. A
  // lead byte drawn alone never keeps its value: next to a glyph code it
  // would pair differently.
  uint8_t CellFor(const docfile::Document& doc, uint8_t b, const std::string& name,
                  JoinedText* joined, std::map<uint8_t, uint8_t>* cell_map) {
    if (IsAsciiCell(b)) return b;
    auto mapped = cell_map->find(b);
    if (mapped != cell_map->end()) return mapped->second;
    docfile::Cell cell = doc.CellBitmap(b);
    CellKey key{cell, cell_tag_[b]};
    auto found = cells_.find(key);
    uint8_t to;
    if (found != cells_.end()) {
      to = found->second;
    } else {
      to = taken_[b] || IsLead(b) ? TakeFreeCell(name) : b;
      payload::CellBitmap bitmap;
      std::copy(cell.begin(), cell.end(), bitmap.begin());
      joined->font.SetCell(to, bitmap);
      cells_.emplace(key, to);
    }
    taken_[to] = true;
    (*cell_map)[b] = to;
    return to;
  }

  // A cell the text does not use, drawn as one it does, tells doctext which
  // of the characters drawn alike the text holds (look_alikes.h): it goes
  // over as well.
  void KeepCellsDrawnAlike(const docfile::Document& doc, const std::string& name,
                           JoinedText* joined, std::map<uint8_t, uint8_t>* cell_map) {
    std::set<docfile::Cell> used;
    for (const auto& [b, to] : *cell_map) used.insert(doc.CellBitmap(b));
    for (int b = 1; b < 256; ++b) {
      docfile::Cell cell = doc.CellBitmap((uint8_t)b);
      if (!IsAsciiCell((uint8_t)b) && !cell_map->count((uint8_t)b) && !IsBlank(cell) &&
          used.count(cell))
        CellFor(doc, (uint8_t)b, name, joined, cell_map);
    }
  }

  uint8_t TakeFreeCell(const std::string& name) {
    for (uint8_t b : free_)
      if (!taken_[b]) return b;
    throw ToolError(name, "the documents use more distinct single-width characters beyond ASCII "
                          "than one font has cells for; join fewer of them");
  }

  int target_;
  std::vector<uint8_t> free_;
  const TieTables* ties_;
  std::map<GlyphKey, int> glyphs_;
  std::map<CellKey, uint8_t> cells_;
  bool taken_[256] = {};
  std::array<int, 256> cell_tag_{};  // of the document being added
  std::vector<int> glyph_tag_;
};

}  // namespace

bool HoldsTies(const std::vector<docfile::Document>& docs,
               const std::vector<std::vector<std::string>>& lines) {
  auto twice = [](const auto& kinds) {
    return std::any_of(kinds.begin(), kinds.end(), [](const auto& k) { return k.second.size() > 1; });
  };
  for (size_t d = 0; d < docs.size(); ++d)
    if (twice(GlyphKinds(docs[d])) || twice(CellKinds(docs[d], lines[d]))) return true;
  return false;
}

JoinedText JoinDocuments(const std::vector<docfile::Document>& docs,
                         const std::vector<std::vector<std::string>>& lines,
                         const std::vector<std::string>& names, int target,
                         const TieTables* ties) {
  JoinedText joined;
  Merger merger(target, ties);
  for (size_t d = 0; d < docs.size(); ++d) merger.Add(docs[d], lines[d], names[d], &joined);
  merger.OrderTies(&joined);
  return joined;
}

namespace {

// Glyphs drawn alike keep their order among themselves (makedoc numbered
// them in the code point order of their characters, doctext reads them back
// so), and a volume holding one of them holds all the joined text has: the
// ones its text does not use tell doctext which of the characters drawn
// alike it holds (look_alikes.h), where `fits` says the volume has room for
// so many more. `used`: joined glyph indices in the volume's order; gives
// each its number in the volume.
std::map<int, int> NumberGlyphs(const JoinedText& joined, const std::function<bool(size_t)>& fits,
                                std::vector<int>* used) {
  std::map<std::array<uint8_t, payload::kGlyphBytes>, std::vector<int>> alike;  // joined order
  for (size_t j = 0; j < joined.glyphs.size(); ++j)
    alike[joined.glyphs[j].rows].push_back((int)j);
  std::map<int, int> number;
  for (size_t k = 0; k < used->size(); ++k) number.emplace((*used)[k], (int)k);
  for (size_t k = 0, n = used->size(); k < n; ++k) {
    std::vector<int> more;
    for (int j : alike[joined.glyphs[(size_t)(*used)[k]].rows])
      if (!number.count(j)) more.push_back(j);
    if (more.empty() || !fits(used->size() + more.size())) continue;
    for (int j : more) number.emplace(j, (int)used->size()), used->push_back(j);
  }
  std::vector<int> members, slots;
  for (auto& [rows, group] : alike) {
    members.clear(), slots.clear();
    for (int j : group) {  // those of the kind in the volume: all, where it had room
      auto found = number.find(j);
      if (found != number.end()) members.push_back(j), slots.push_back(found->second);
    }
    std::sort(slots.begin(), slots.end());
    for (size_t k = 0; k < members.size(); ++k) number[members[k]] = slots[k];
  }
  return number;
}

}  // namespace

std::vector<uint8_t> PayloadOfLines(const JoinedText& joined, const std::vector<std::string>& lines,
                                    const Limits& limits) {
  int target = limits.version;
  std::vector<int> used;  // joined glyph indices, in order of first use
  std::set<int> seen;
  for (const std::string& line : lines)
    for (size_t i = 0; i < line.size(); ++i) {
      if (!OpensCode(line, i, target)) continue;
      int index = IndexAt(line, i++);
      if (index >= 0 && index < (int)joined.glyphs.size() && seen.insert(index).second)
        used.push_back(index);
    }
  size_t text_bytes = payload::EncodeText(target, lines).size();
  std::map<int, int> number = NumberGlyphs(
      joined,
      [&](size_t glyphs) {
        return glyphs <= limits.max_glyphs &&
               MemoryNeeded(limits, glyphs, text_bytes) <= limits.budget_bytes;
      },
      &used);
  std::vector<payload::Glyph> glyphs(used.size());
  for (int j : used) glyphs[(size_t)number[j]] = joined.glyphs[(size_t)j];
  std::vector<std::string> coded;
  for (const std::string& line : lines) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
      if (!OpensCode(line, i, target)) {
        out.push_back(line[i]);
        continue;
      }
      int index = IndexAt(line, i++);
      if (index < 0 || index >= (int)joined.glyphs.size()) {
        out.append(line, i - 1, 2);
        continue;
      }
      PutCode(&out, number[index]);
    }
    coded.push_back(std::move(out));
  }
  return payload::BuildPayload(joined.font, glyphs, payload::EncodeText(target, coded));
}

}  // namespace makedoc
