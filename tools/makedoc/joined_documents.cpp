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
#include <set>
#include <utility>

#include "makedoc/char_coding.h"

namespace makedoc {
namespace {

using GlyphKey = std::pair<docfile::Glyph, int>;  // bitmap, and which of its kind
using CellKey = std::pair<docfile::Cell, int>;

bool IsLead(uint8_t b) { return IsLeadByte(b); }
bool IsAsciiCell(uint8_t b) { return b == '\t' || (b >= 0x20 && b <= 0x7E); }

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

// How the glyphs and cells of one document map into the joined coding.
class Merger {
 public:
  explicit Merger(int target) : free_(FreeCellBytes(target)) {}

  void Add(const docfile::Document& doc, const std::vector<std::string>& lines,
           const std::string& name, JoinedText* joined) {
    if (joined->starts.empty()) joined->font = FontOf(doc);
    std::vector<int> glyph_map = MapGlyphs(doc, joined);
    std::map<uint8_t, uint8_t> cell_map;
    std::map<docfile::Cell, int> seen;
    for (int b = 0; b < 256; ++b) {  // which of its kind each cell is, in byte order
      cell_rank_[b] = seen[doc.CellBitmap((uint8_t)b)]++;
    }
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

 private:
  static payload::Font FontOf(const docfile::Document& doc) {
    payload::Font font;
    std::copy_n(doc.bytes.begin() + (long)doc.FontAt(), payload::kFontBytes, font.cells.begin());
    return font;
  }

  std::vector<int> MapGlyphs(const docfile::Document& doc, JoinedText* joined) {
    std::vector<int> map;
    std::map<docfile::Glyph, int> rank;
    for (size_t i = 0; i < doc.glyphs_read; ++i) {
      docfile::Glyph g = doc.GlyphBitmap(i);
      GlyphKey key{g, rank[g]++};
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
    CellKey key{cell, cell_rank_[b]};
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
      bool blank = std::all_of(cell.begin(), cell.end(), [](uint8_t r) { return r == 0; });
      if (!IsAsciiCell((uint8_t)b) && !cell_map->count((uint8_t)b) && !blank && used.count(cell))
        CellFor(doc, (uint8_t)b, name, joined, cell_map);
    }
  }

  uint8_t TakeFreeCell(const std::string& name) {
    for (uint8_t b : free_)
      if (!taken_[b]) return b;
    throw ToolError(name, "the documents use more distinct single-width characters beyond ASCII "
                          "than one font has cells for; join fewer of them");
  }

  std::vector<uint8_t> free_;
  std::map<GlyphKey, int> glyphs_;
  std::map<CellKey, uint8_t> cells_;
  bool taken_[256] = {};
  int cell_rank_[256] = {};
};

}  // namespace

JoinedText JoinDocuments(const std::vector<docfile::Document>& docs,
                         const std::vector<std::vector<std::string>>& lines,
                         const std::vector<std::string>& names, int target) {
  JoinedText joined;
  Merger merger(target);
  for (size_t d = 0; d < docs.size(); ++d) merger.Add(docs[d], lines[d], names[d], &joined);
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
  for (auto& [rows, group] : alike) {
    if (group.size() < 2 || !number.count(group[0])) continue;
    std::vector<int> slots;
    for (int j : group) slots.push_back(number[j]);
    std::sort(slots.begin(), slots.end());
    for (size_t k = 0; k < group.size(); ++k) number[group[k]] = slots[k];
  }
  return number;
}

}  // namespace

std::vector<uint8_t> PayloadOfLines(const JoinedText& joined, const std::vector<std::string>& lines,
                                    const Limits& limits) {
  int target = limits.version;
  std::vector<int> used;  // joined glyph indices, in order of first use
  std::map<int, bool> seen;
  for (const std::string& line : lines)
    for (size_t i = 0; i < line.size(); ++i) {
      if (!OpensCode(line, i, target)) continue;
      int index = IndexAt(line, i++);
      if (index >= 0 && index < (int)joined.glyphs.size() && seen.emplace(index, true).second)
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
