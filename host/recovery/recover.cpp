// recover.cpp — the text's bytes read as the viewer reads them (TAB, cells,
// glyph codes by the version's pairing rule); each distinct cell and glyph
// recognised once, those drawn alike as one group, and kept for every use.
#include "recovery/recover.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "recovery/char_frequency.h"
#include "recovery/parallel.h"

namespace recovery {
namespace {

enum class Unit { kFixed, kCell, kGlyph, kNoGlyph };

// Calls f(unit, id, column) for each character of a line, as the viewer
// pairs its bytes: id is the character of a fixed cell, the byte of another
// cell, the index of a glyph.
template <class F>
void Walk(const std::string& bytes, int version, F&& f) {
  size_t column = 1;
  for (size_t i = 0; i < bytes.size(); ++i, ++column) {
    uint8_t b = (uint8_t)bytes[i];
    bool pairs = IsLeadByte(b) && i + 1 < bytes.size() &&
                 (version == 110 || IsLeadByte((uint8_t)bytes[i + 1]));
    if (pairs) {
      uint8_t trail = (uint8_t)bytes[++i];
      unsigned index = (b - kFirstLeadByte) * kCodesPerLead + (trail - kFirstLeadByte);
      if (IsLeadByte(trail)) f(Unit::kGlyph, index, column);
      else f(Unit::kNoGlyph, 0u, column);  // 1.10 pairs any byte
    } else if (b == '\t' || (b >= 0x20 && b < 0x7F)) {
      // ASCII and the help screen's arrows keep their cells in every payload.
      f(Unit::kFixed, (unsigned)b, column);
    } else if (b == docfile::kUpArrowCell) {
      f(Unit::kFixed, (unsigned)docfile::kUpArrow, column);
    } else if (b == docfile::kDownArrowCell) {
      f(Unit::kFixed, (unsigned)docfile::kDownArrow, column);
    } else {
      f(Unit::kCell, (unsigned)b, column);
    }
  }
}

template <class F>
void WalkText(const docfile::Document& doc, const docfile::Lines& lines, F&& f) {
  for (size_t i = 0; i <= lines.lines.size(); ++i) {
    const std::string& bytes = i < lines.lines.size() ? lines.lines[i] : lines.trailing;
    Walk(bytes, doc.version, [&](Unit u, unsigned id, size_t column) { f(u, id, i + 1, column); });
  }
}

void Note(Reading* r, size_t line, size_t column) {
  if (r->used) return;
  r->used = true, r->line = line, r->column = column;
}

// Bitmaps several characters draw alike: makedoc gave them glyph indices
// (or cell bytes) in the code point order of their characters, so the
// preferred characters, as many as the bitmaps, go back in that order.
void DecideTies(const std::vector<Bits>& bits, std::vector<Reading>* readings) {
  std::map<std::vector<uint64_t>, std::vector<size_t>> groups;
  for (size_t i = 0; i < readings->size(); ++i) {
    const Reading& r = (*readings)[i];
    if (r.used && r.twins.size() > 1)
      groups[std::vector<uint64_t>(bits[i].w.begin(), bits[i].w.end())].push_back(i);
  }
  for (const auto& [key, ids] : groups) {
    std::vector<char32_t> chosen = (*readings)[ids[0]].twins;
    chosen.resize(std::min(chosen.size(), ids.size()));
    std::sort(chosen.begin(), chosen.end());
    for (size_t j = 0; j < ids.size() && j < chosen.size(); ++j)
      (*readings)[ids[j]].match.c = chosen[j];
  }
}

void Recognise(const std::function<const Matcher&()>& matcher, double threshold,
               const std::vector<Bits>& bits, std::vector<Reading>* readings) {
  if (std::none_of(readings->begin(), readings->end(), [](const Reading& r) { return r.used; }))
    return;
  const Matcher& m = matcher();
  for (size_t i = 0; i < readings->size(); ++i) {
    Reading& r = (*readings)[i];
    if (!r.used) continue;
    r.match = m.Best(bits[i], threshold);
    if (r.match.exact) r.twins = m.Twins(bits[i]);
  }
  DecideTies(bits, readings);
}

// How much a character's share of text adds to its likeness: enough to
// choose the common one of two near matches, too little to outweigh a
// clearly better shape.
constexpr double kPriorWeight = 0.04;
constexpr size_t kCandidates = 8;

double Prior(char32_t c) {
  static const double most = std::log1p(12000.0);
  int rank = FrequencyRank(c);
  return rank < 0 ? 0 : kPriorWeight * std::max(0.0, 1 - std::log1p(rank) / most);
}

// Glyphs that matched no reference exactly, drawn with another font: each
// gets the characters most like it among all installed fonts' drawings,
// weighed by how common they are. A converter gives each character one
// glyph, so a character goes to one glyph only: the best pairs first, then
// the rest among what is left; glyphs matched exactly keep theirs.
void MatchOtherFonts(const NearMatcher& near, double threshold, const std::vector<Bits>& bits,
                     std::vector<Reading>* readings) {
  struct Pair {
    double score, likeness;
    size_t glyph;
    char32_t c;
  };
  std::vector<Pair> pairs;
  std::map<size_t, std::vector<Pair>> of_glyph;
  std::set<char32_t> taken;
  std::vector<std::vector<Candidate>> nearest(readings->size());
  ParallelFor(readings->size(), [&](size_t i) {
    const Reading& r = (*readings)[i];
    if (r.used && !r.match.exact) nearest[i] = near.Nearest(bits[i], kCandidates);
  });
  for (size_t i = 0; i < readings->size(); ++i) {
    const Reading& r = (*readings)[i];
    if (r.match.exact) taken.insert(r.match.c);
    for (const Candidate& k : nearest[i]) {
      Pair p{k.likeness + Prior(k.c), k.likeness, i, k.c};
      pairs.push_back(p);
      of_glyph[i].push_back(p);
    }
  }
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& a, const Pair& b) { return a.score > b.score; });
  std::set<size_t> done;
  for (const Pair& p : pairs) {
    if (done.count(p.glyph) || taken.count(p.c)) continue;
    done.insert(p.glyph);
    taken.insert(p.c);
    Match& m = (*readings)[p.glyph].match;
    m = Match{};
    double runner = 0;
    for (const Pair& q : of_glyph[p.glyph])
      if (q.c != p.c && q.score > runner) runner = q.score, m.runner_up = q.c, m.runner_likeness = q.likeness;
    m.likeness = std::min(p.likeness, 0.999);
    m.c = p.likeness >= threshold ? p.c : 0;
    m.confidence = m.c ? ConfidenceOf(p.likeness, p.score - runner) : 0;
  }
}

}  // namespace

BitmapReadings ReadBitmaps(const docfile::Document& doc, const Recogniser& recogniser) {
  BitmapReadings out;
  out.cells.resize(256);
  out.glyphs.resize(doc.glyphs_read);
  WalkText(doc, docfile::SplitLines(doc), [&](Unit u, unsigned id, size_t line, size_t column) {
    if (u == Unit::kCell) Note(&out.cells[id], line, column);
    if (u == Unit::kGlyph && id < out.glyphs.size()) Note(&out.glyphs[id], line, column);
  });
  for (Reading& g : out.glyphs) g.used = true;  // unused ones too, for the code table
  std::vector<Bits> cell_bits(256), glyph_bits(out.glyphs.size());
  for (unsigned b = 0; b < 256; ++b) cell_bits[b] = BitsOf(doc.CellBitmap((uint8_t)b).data(), 1);
  for (unsigned i = 0; i < glyph_bits.size(); ++i)
    glyph_bits[i] = BitsOf(doc.GlyphBitmap(i).data(), 2);
  FontReferences* fonts = recogniser.fonts;
  Recognise([fonts]() -> const Matcher& { return fonts->Narrow(); }, recogniser.threshold,
            cell_bits, &out.cells);
  Recognise([fonts]() -> const Matcher& { return fonts->Wide(); }, recogniser.threshold,
            glyph_bits, &out.glyphs);
  if (std::any_of(out.glyphs.begin(), out.glyphs.end(),
                  [](const Reading& r) { return !r.match.exact; }))
    MatchOtherFonts(fonts->WideNear(), recogniser.threshold, glyph_bits, &out.glyphs);
  return out;
}

Recovered RecoverText(const docfile::Document& doc, const Recogniser& recogniser) {
  Recovered out;
  BitmapReadings readings = ReadBitmaps(doc, recogniser);
  auto count = [&out](char32_t c, const Reading* r) {
    ++out.characters;
    if (c == kReplacement) ++(r && r->match.exact ? out.boxes : out.replaced);
    else if (r && !r->match.exact) ++out.approximate, out.marked += Marked(r->match);
    return c;
  };
  docfile::Lines lines = docfile::SplitLines(doc);
  std::u32string line;
  size_t at = 1;
  WalkText(doc, lines, [&](Unit u, unsigned id, size_t number, size_t) {
    for (; at < number; ++at) out.lines.push_back(std::move(line)), line.clear();
    const Reading* r = u == Unit::kCell ? &readings.cells[id]
                       : u == Unit::kGlyph && id < readings.glyphs.size() ? &readings.glyphs[id]
                                                                           : nullptr;
    if (u == Unit::kFixed) line += count((char32_t)id, nullptr);
    else if (!r) line += count(kReplacement, nullptr);
    else line += count(r->match.c ? r->match.c : kReplacement, r);
  });
  for (; at <= lines.lines.size(); ++at) out.lines.push_back(std::move(line)), line.clear();
  out.trailing = std::move(line);
  auto collect = [&out](const std::vector<Reading>& rs, bool wide) {
    for (size_t i = 0; i < rs.size(); ++i) {
      const Reading& r = rs[i];
      if (!r.used || !r.line) continue;
      Doubt d{wide, (unsigned)i, r.line, r.column, r.match, r.twins};
      if (!r.match.exact) out.doubts.push_back(d);
      else if (r.twins.size() > 1) out.ties.push_back(d);
    }
  };
  collect(readings.cells, false);
  collect(readings.glyphs, true);
  std::stable_sort(out.doubts.begin(), out.doubts.end(),
                   [](const Doubt& a, const Doubt& b) { return a.line < b.line; });
  return out;
}

}  // namespace recovery
