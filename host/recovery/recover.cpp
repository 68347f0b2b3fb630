// recover.cpp — the text's bytes read as the viewer reads them (TAB, cells,
// glyph codes by the version's pairing rule); each distinct cell and glyph
// recognised once, those drawn alike as one group, and kept for every use.
#include "recovery/recover.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>

#include "recovery/char_frequency.h"
#include "recovery/context.h"
#include "recovery/parallel.h"
#include "recovery/references.h"
#include "recovery/word_pairs.h"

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
// `beside[i]`: a bitmap the text does not use, drawn as one it does (makedoc
// adds those of the characters preferred to a rarer one), counted as well.
void DecideTies(const std::vector<Bits>& bits, const std::vector<bool>& beside,
                std::vector<Reading>* readings) {
  std::map<std::vector<uint64_t>, std::vector<size_t>> groups;
  for (size_t i = 0; i < readings->size(); ++i) {
    const Reading& r = (*readings)[i];
    if ((r.used || beside[i]) && r.twins.size() > 1)
      groups[std::vector<uint64_t>(bits[i].w.begin(), bits[i].w.end())].push_back(i);
  }
  for (const auto& [key, ids] : groups) {
    std::vector<char32_t> chosen = TieOrder((*readings)[ids[0]].twins, ids.size());
    for (size_t j = 0; j < ids.size() && j < chosen.size(); ++j)
      (*readings)[ids[j]].match.c = chosen[j];
  }
}

// `exact_only`: a bitmap the font does not draw is left unread (c 0, not
// exact) for the stages after this one.
void Recognise(const std::function<const Matcher&()>& matcher, double threshold,
               const std::vector<Bits>& bits, const std::vector<bool>& beside,
               std::vector<Reading>* readings, bool exact_only = false) {
  if (std::none_of(readings->begin(), readings->end(), [](const Reading& r) { return r.used; }))
    return;
  const Matcher& m = matcher();
  for (size_t i = 0; i < readings->size(); ++i) {
    Reading& r = (*readings)[i];
    if (!r.used && !beside[i]) continue;
    r.twins = m.Twins(bits[i]);
    if (r.twins.empty() && (exact_only || beside[i])) continue;
    r.match = m.Best(bits[i], threshold);
  }
  DecideTies(bits, beside, readings);
}

// The cells the text does not use that draw exactly as one it does; not
// blank ones, which every cell without a character is.
std::vector<bool> CellsBeside(const std::vector<Bits>& bits, const std::vector<Reading>& cells) {
  std::set<std::vector<uint64_t>> used;
  for (size_t b = 0; b < cells.size(); ++b)
    if (cells[b].used && !(bits[b] == Bits{})) used.insert(std::vector<uint64_t>(bits[b].w.begin(), bits[b].w.end()));
  std::vector<bool> beside(cells.size(), false);
  for (size_t b = 1; b < cells.size(); ++b) {
    bool fixed = b == '\t' || (b >= 0x20 && b < 0x7F) || b == docfile::kUpArrowCell ||
                 b == docfile::kDownArrowCell;
    beside[b] = !cells[b].used && !fixed &&
                used.count(std::vector<uint64_t>(bits[b].w.begin(), bits[b].w.end()));
  }
  return beside;
}

// What is left unread: nearest among the font's own drawings.
void NearestOfOwn(const Matcher& m, double threshold, const std::vector<Bits>& bits,
                  std::vector<Reading>* readings) {
  for (size_t i = 0; i < readings->size(); ++i) {
    Reading& r = (*readings)[i];
    if (r.used && !r.match.exact && !r.match.c) r.match = m.Best(bits[i], threshold);
  }
}

// How much a character's share of text adds to its likeness: enough to
// choose the common one of two near matches, too little to outweigh a
// clearly better shape.
constexpr double kPriorWeight = 0.12;
constexpr size_t kCandidates = 12;
// The second look, at the readings the first leaves marked, weighs more of
// the nearest characters, and changes a reading only for a character with
// this much of the glyph's chances: less sure, it chose a common
// character over a rarer right one (者 as 着, 因 as 国) about as often as it
// put one right.
constexpr size_t kSecondLookCandidates = 20;
constexpr double kSureEnough = 0.8;
// A reading the second look gives this much of the glyph's chances is no
// longer marked (but a solid dot, whose shape cannot tell 。 from ．):
// measured, it is wrong at 0.9 now and then, at 0.9999 seldom (a variant
// such as 棱 for 稜, which no word of the list tells apart).
constexpr double kSureAfterContext = 0.99999;

// Punctuation weighs its commonness more: two marks differ by a curve or a
// corner that small sizes straighten (（ and 〔), and texts hold one of them
// a hundred times as often as the other.
constexpr double kMarkPriorWeight = 0.2;

bool IsWidePunctuation(char32_t c) {
  return (c >= 0x3003 && c <= 0x303F) || (c >= 0xFF01 && c <= 0xFF0F) ||
         (c >= 0xFF1A && c <= 0xFF20) || (c >= 0xFF3B && c <= 0xFF40) ||
         (c >= 0xFF5B && c <= 0xFF65);
}

double Prior(char32_t c) {
  static const double most = std::log1p(12000.0);
  int rank = FrequencyRank(c);
  double weight = IsWidePunctuation(c) ? kMarkPriorWeight : kPriorWeight;
  return rank < 0 ? 0 : weight * std::max(0.0, 1 - std::log1p(rank) / most);
}

// How much the words a character makes with its neighbours add: a glyph
// whose neighbours make a common word with it beats a slightly more alike
// one that makes none.
constexpr double kContextWeight = 0.25;
constexpr int kContextRounds = 3;

// A neighbour's other choice counts for the words it makes by exp(-d / this),
// d its score behind the neighbour's best.
constexpr double kNearlyAsGood = 0.05;

// Glyph codes side by side in the text, and how often: the context.
using Neighbours = std::map<std::pair<size_t, size_t>, size_t>;

// Which glyphs stand side by side in the text, and how often.
Places PlacesIn(const docfile::Document& doc, const docfile::Lines& lines, size_t glyphs) {
  Places places;
  places.before.resize(glyphs), places.after.resize(glyphs), places.uses.assign(glyphs, 0);
  size_t last_line = 0, last_column = 0, last_glyph = 0;
  WalkText(doc, lines, [&](Unit u, unsigned id, size_t line, size_t column) {
    if (u != Unit::kGlyph || id >= glyphs) return;
    ++places.uses[id];
    if (last_line == line && last_column + 1 == column)
      ++places.before[id][last_glyph], ++places.after[last_glyph][id];
    last_line = line, last_column = column, last_glyph = id;
  });
  return places;
}

// The pairs of glyphs side by side and how often.
Neighbours NeighboursOf(const Places& places) {
  Neighbours neighbours;
  for (size_t g = 0; g < places.before.size(); ++g)
    for (const auto& [left, count] : places.before[g]) neighbours[{left, g}] = count;
  return neighbours;
}

// For each glyph, how well each of its choices goes with what its
// neighbours are read as now (or nearly as well), 0 to 1 on average over
// its places.
// `foreign`: a character of the other script than the document's; a word
// it makes counts for nothing (rime-essay's traditional words would
// otherwise speak for 這 in a simplified text, where python3-jieba has no
// word 这是).
std::vector<std::vector<double>> ContextOf(const std::vector<std::vector<Choice>>& choices,
                                           const std::vector<char32_t>& now,
                                           const Neighbours& neighbours, const WordPairs& words,
                                           const std::function<bool(char32_t)>& foreign) {
  auto weight = [&](char32_t a, char32_t b) {
    return foreign(a) || foreign(b) ? 0.0 : words.Weight(a, b);
  };
  std::vector<std::vector<double>> context(choices.size());
  std::vector<size_t> places(choices.size(), 0);
  for (size_t g = 0; g < choices.size(); ++g) context[g].assign(choices[g].size(), 0);
  // How well c goes beside glyph g (g on the left when `g_left`): with the
  // reading of g now, or with one of its other choices nearly as good (a
  // neighbour misread would otherwise cost the right reading its word).
  auto with = [&](size_t g, char32_t c, bool g_left) {
    double best = g_left ? weight(now[g], c) : weight(c, now[g]);
    double top = 0;
    for (const Choice& q : choices[g]) top = std::max(top, q.score);
    for (const Choice& q : choices[g]) {
      double near = std::exp(-(top - q.score) / kNearlyAsGood);
      if (near < 0.05) continue;
      best = std::max(best, near * (g_left ? weight(q.c, c) : weight(c, q.c)));
    }
    return best;
  };
  for (const auto& [pair, n] : neighbours) {
    auto [left, right] = pair;
    places[left] += n, places[right] += n;
    for (size_t k = 0; k < choices[right].size(); ++k)
      context[right][k] += (double)n * with(left, choices[right][k].c, true);
    for (size_t k = 0; k < choices[left].size(); ++k)
      context[left][k] += (double)n * with(right, choices[left][k].c, false);
  }
  for (size_t g = 0; g < choices.size(); ++g)
    for (double& v : context[g]) v = places[g] ? v / (double)places[g] : 0;
  return context;
}

// Glyphs makedoc took from its stand-in font are that font's very bitmaps.
void FromStandIn(const Matcher& stand_in, const std::vector<Bits>& bits,
                 std::vector<Reading>* readings) {
  for (size_t i = 0; i < readings->size(); ++i) {
    Reading& r = (*readings)[i];
    if (r.match.exact) continue;
    std::vector<char32_t> twins = stand_in.Twins(bits[i]);
    if (twins.empty()) continue;
    r.match = Match{};
    r.match.c = twins[0];
    r.match.likeness = r.match.confidence = 1;
    r.match.exact = true;
    r.twins = twins;
  }
}

// A text is written in simplified or in traditional characters: where the
// clear readings (and exact matches) are mostly of one script, the
// candidates of the other are put back a little. So are kana (ニ for 二)
// in a text whose clear readings hold next to none.
constexpr double kScriptWeight = 0.04;
constexpr double kClearLikeness = 0.85;

bool IsKana(char32_t c) { return c >= 0x3041 && c <= 0x30FA; }

// The script of a document that is not written in `other`.
Script WrittenIn(Script other) {
  return other == Script::kSimplified   ? Script::kTraditional
         : other == Script::kTraditional ? Script::kSimplified
                                         : Script::kEither;
}

// The script the document is not written in (kEither: either may be). So
// are ideographs outside the set of the one it is written in: variant
// forms (衆, 啓) where one font draws the character as another draws its
// variant, which no word list tells apart.
Script FavourTheScript(const std::vector<Reading>* readings,
                       std::vector<std::vector<Choice>>* choices) {
  size_t votes[3] = {0, 0, 0}, kana = 0, clear = 0;
  for (size_t i = 0; i < readings->size(); ++i) {
    const Reading& r = (*readings)[i];
    char32_t c = r.match.exact ? r.match.c
                 : !(*choices)[i].empty() && (*choices)[i][0].likeness >= kClearLikeness
                     ? (*choices)[i][0].c
                     : 0;
    if (c) ++votes[(int)ScriptOf(c)], ++clear, kana += IsKana(c);
  }
  size_t simplified = votes[(int)Script::kSimplified], traditional = votes[(int)Script::kTraditional];
  Script other = simplified > 2 * traditional   ? Script::kTraditional
                 : traditional > 2 * simplified ? Script::kSimplified
                                                : Script::kEither;
  bool no_kana = kana * 20 < clear;
  Script written = WrittenIn(other);
  for (std::vector<Choice>& list : *choices)
    for (Choice& k : list)
      if ((other != Script::kEither && ScriptOf(k.c) == other) || (no_kana && IsKana(k.c)) ||
          OutsideItsSet(k.c, written))
        k.score -= kScriptWeight;
  return other;
}

// The most a reading of a solid dot is trusted (at most kTinyPx x kTinyPx,
// nearly all inked): below the mark. Fonts draw their full stops, points
// and commas as such dots at small sizes (at 12 and 14 px WenQuanYi Zen
// Hei's hinting fills 。 into a block of 3 x 2 or 4 x 2 pixels, more like
// other fonts' ． than their 。), so only where it sits tells them apart.
constexpr float kTinyPx = 4;
constexpr double kSolid = 0.75;  // of the box inked
constexpr double kTinyConfidence = 0.45;
bool SolidDot(const Box& s, const Bits& b) {
  int ink = 0;
  for (uint64_t w : b.w) ink += __builtin_popcountll(w);
  float w = s.x1 - s.x0, h = s.y1 - s.y0;
  return !s.blank && w <= kTinyPx && h <= kTinyPx && ink >= kSolid * w * h;
}

// Marks that a small font fills into the dot of another: drawn so, the
// ring of 。 is the dot of ．, and only how common each is in text tells
// them apart. A solid dot read as the first may be the second too.
constexpr char32_t kFilledMarks[][2] = {{U'．', U'。'}, {U'。', U'．'}, {U'．', U'、'}, {U'。', U'、'}};

// A solid dot's choices, with the marks it may be filled from beside each:
// as alike as the one it is drawn like (a ring drawn by other fonts is
// less like it, however small), weighed by their own commonness.
void AddFilledMarks(std::vector<Choice>* choices) {
  size_t n = choices->size();
  for (size_t k = 0; k < n; ++k) {
    for (const auto& [drawn, filled] : kFilledMarks) {
      Choice c = (*choices)[k];
      if (c.c != drawn) continue;
      Choice as_drawn{c.likeness + Prior(filled), c.likeness, filled};
      auto there = std::find_if(choices->begin(), choices->end(),
                                [filled = filled](const Choice& q) { return q.c == filled; });
      if (there == choices->end()) choices->push_back(as_drawn);
      else if (there->likeness < c.likeness) *there = as_drawn;
    }
  }
}

// A glyph's choice, weighed, for handing out characters one to a glyph.
struct Pair {
  double weight;
  size_t glyph;
  const Choice* choice;
};

// Calls give(pair) for each glyph's heaviest choice whose character no
// glyph has yet, the heaviest pairs first: a converter gives each
// character one glyph. `taken`: characters already given.
template <class F>
void OnePerCharacter(std::vector<Pair> pairs, std::set<char32_t> taken, F&& give) {
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Pair& a, const Pair& b) { return a.weight > b.weight; });
  std::set<size_t> done;
  for (const Pair& p : pairs) {
    if (done.count(p.glyph) || taken.count(p.choice->c)) continue;
    done.insert(p.glyph);
    taken.insert(p.choice->c);
    give(p);
  }
}

// A second look at the readings the first leaves marked: each such glyph
// reread among more of its nearest characters by a model of the text's
// characters (context.h), over all its places, its neighbours' choices
// weighed by their chances. It chooses among near matches better than the
// words' bonus of the first look, but is sure of itself more often where
// it is wrong, so a reading it changes keeps the first look's mark; those
// the first look is sure of stay as they are. A character still goes to
// one glyph only, the likeliest readings first.
void SecondLook(const WordPairs& words, const Places& places, double threshold,
                std::vector<std::vector<Choice>>* more, std::vector<Reading>* readings,
                std::vector<double>* sure) {
  sure->assign(readings->size(), 0);
  if (words.Empty()) return;
  size_t n = readings->size();
  std::vector<char32_t> known(n, 0);
  for (size_t i = 0; i < n; ++i)
    if ((*readings)[i].match.exact) known[i] = (*readings)[i].match.c;
  WeighByContext(words, places, known, more);
  std::vector<Pair> pairs;
  std::set<char32_t> taken;
  for (size_t i = 0; i < n; ++i) {
    const Match& m = (*readings)[i].match;
    if (!Marked(m)) {
      if (m.c) taken.insert(m.c);
      continue;
    }
    for (const Choice& k : (*more)[i]) pairs.push_back(Pair{k.chance, i, &k});
  }
  OnePerCharacter(pairs, taken, [&](const Pair& p) {
    Match& m = (*readings)[p.glyph].match;
    if (p.choice->c == m.c || p.choice->likeness < threshold || p.weight < kSureEnough) return;
    m.runner_up = m.c, m.runner_likeness = m.likeness;
    m.c = p.choice->c;
    m.likeness = std::min(p.choice->likeness, 0.999);
  });
  for (size_t i = 0; i < n; ++i)
    for (const Choice& k : (*more)[i])
      if (Marked((*readings)[i].match) && k.c == (*readings)[i].match.c) (*sure)[i] = k.chance;
}

// Glyphs that matched no reference exactly, drawn with another font: each
// gets the characters most like it among all installed fonts' drawings,
// weighed by how common they are and by the words they make with their
// neighbours (a few rounds, each on the last round's reading). A converter
// gives each character one glyph, so a character goes to one glyph only:
// the best pairs first, then the rest among what is left; glyphs matched
// exactly keep theirs.
void MatchOtherFonts(const NearMatcher& near, double threshold, const std::vector<Bits>& bits,
                     const Places& places, std::vector<Reading>* readings) {
  size_t n = readings->size();
  std::vector<std::vector<Choice>> choices(n), more(n);  // the first look's, the second's
  std::vector<Box> boxes;
  for (size_t i = 0; i < n; ++i) boxes.push_back(BoxOf(bits[i]));
  Em em = EmOf(boxes);
  ParallelFor(n, [&](size_t i) {
    const Reading& r = (*readings)[i];
    if (!r.used || r.match.exact) return;
    for (const Candidate& k : near.Nearest(bits[i], em, kSecondLookCandidates))
      more[i].push_back(Choice{k.likeness + Prior(k.c), k.likeness, k.c});
    choices[i].assign(more[i].begin(), more[i].begin() + std::min(kCandidates, more[i].size()));
    if (SolidDot(boxes[i], bits[i])) AddFilledMarks(&choices[i]), AddFilledMarks(&more[i]);
  });
  Neighbours neighbours = NeighboursOf(places);
  Script other = FavourTheScript(readings, &choices);
  FavourTheScript(readings, &more);
  // A reading that stays a guess however alike its shape: a solid dot (its
  // shape cannot tell 。 from ．), a variant outside the text's set.
  auto guess_by_kind = [&](size_t i) {
    return SolidDot(boxes[i], bits[i]) || OutsideItsSet((*readings)[i].match.c, WrittenIn(other));
  };
  std::unordered_map<char32_t, bool> foreign;  // ScriptOf asks iconv: once a character
  for (size_t i = 0; i < n; ++i) {
    if ((*readings)[i].match.exact) foreign[(*readings)[i].match.c] = false;
    for (const Choice& k : choices[i])
      foreign[k.c] = other != Script::kEither && ScriptOf(k.c) == other;
  }
  auto is_foreign = [&foreign](char32_t c) {
    auto found = foreign.find(c);
    return found != foreign.end() && found->second;
  };
  std::vector<char32_t> now(n, 0);
  for (size_t i = 0; i < n; ++i)
    now[i] = (*readings)[i].match.exact ? (*readings)[i].match.c
             : choices[i].empty()       ? 0
                                        : choices[i][0].c;
  const WordPairs& words = WordPairs::Installed();
  std::vector<std::vector<double>> base(n);
  for (size_t i = 0; i < n; ++i)
    for (const Choice& k : choices[i]) base[i].push_back(k.score);
  for (int round = 0; round < kContextRounds && !words.Empty(); ++round) {
    std::vector<std::vector<double>> context =
        ContextOf(choices, now, neighbours, words, is_foreign);
    for (size_t i = 0; i < n; ++i) {
      for (size_t k = 0; k < choices[i].size(); ++k)
        choices[i][k].score = base[i][k] + kContextWeight * context[i][k];
      auto best = std::max_element(choices[i].begin(), choices[i].end(),
                                   [](const Choice& a, const Choice& b) { return a.score < b.score; });
      if (best != choices[i].end()) now[i] = best->c;
    }
  }
  std::vector<Pair> pairs;
  std::set<char32_t> taken;
  for (size_t i = 0; i < n; ++i) {
    if ((*readings)[i].match.exact) taken.insert((*readings)[i].match.c);
    for (const Choice& k : choices[i]) pairs.push_back(Pair{k.score, i, &k});
  }
  OnePerCharacter(pairs, taken, [&](const Pair& p) {
    Match& m = (*readings)[p.glyph].match;
    m = Match{};
    double runner = 0;
    for (const Choice& q : choices[p.glyph])
      if (q.c != p.choice->c && q.score > runner)
        runner = q.score, m.runner_up = q.c, m.runner_likeness = q.likeness;
    m.likeness = std::min(p.choice->likeness, 0.999);
    m.c = p.choice->likeness >= threshold ? p.choice->c : 0;
    m.confidence = m.c ? ConfidenceOf(p.choice->likeness, p.weight - runner) : 0;
    if (guess_by_kind(p.glyph)) m.confidence = std::min(m.confidence, kTinyConfidence);
  });
  std::vector<double> sure;
  SecondLook(words, places, threshold, &more, readings, &sure);
  for (size_t i = 0; i < n; ++i) {
    Match& m = (*readings)[i].match;
    if (sure[i] >= kSureAfterContext && !guess_by_kind(i))
      m.confidence = std::max(m.confidence, kMarkBelow);
  }
}

// Brackets come in pairs: what a closing one closes is the last one opened
// before it. Two closing brackets drawn nearly alike by another font (its
// 」 and 』 at 14 px) can be read the one as the other, but the opening
// ones, read right, say which each is. Each closing glyph matched only
// approximately takes the partner of what most of its places close, where
// nearly all agree; a glyph holding that partner trades with it.
constexpr char32_t kBrackets[][2] = {{U'「', U'」'}, {U'『', U'』'}, {U'（', U'）'}, {U'〔', U'〕'},
                                     {U'《', U'》'}, {U'〈', U'〉'}, {U'【', U'】'}, {U'〖', U'〗'},
                                     {U'［', U'］'}, {U'｛', U'｝'}};
constexpr int kBracketKinds = sizeof kBrackets / sizeof kBrackets[0];
constexpr size_t kOpenDepth = 8;       // brackets inside brackets kept track of
constexpr size_t kAgreeingPlaces = 2;  // at least, and
constexpr double kAgreeing = 0.8;      // of the places that close a known bracket

int KindOf(char32_t c, int side) {
  for (int k = 0; k < kBracketKinds; ++k)
    if (kBrackets[k][side] == c) return k;
  return -1;
}

void PairBrackets(const docfile::Document& doc, const docfile::Lines& lines,
                  std::vector<Reading>* glyphs) {
  std::vector<std::array<size_t, kBracketKinds>> closes(glyphs->size());
  std::vector<int> open;
  WalkText(doc, lines, [&](Unit u, unsigned id, size_t, size_t) {
    if (u != Unit::kGlyph || id >= glyphs->size()) return;
    char32_t c = (*glyphs)[id].match.c;
    if (int k = KindOf(c, 0); k >= 0) {
      if (open.size() == kOpenDepth) open.erase(open.begin());
      open.push_back(k);
    } else if (KindOf(c, 1) >= 0 && !open.empty()) {
      ++closes[id][(size_t)open.back()];
      open.pop_back();
    }
  });
  std::unordered_map<char32_t, size_t> holder;
  for (size_t g = 0; g < glyphs->size(); ++g) holder[(*glyphs)[g].match.c] = g;
  auto wanted = [&](size_t g) -> char32_t {  // the closing bracket its places call for, or 0
    const Match& m = (*glyphs)[g].match;
    if (m.exact || KindOf(m.c, 1) < 0) return 0;
    size_t all = 0, best = 0;
    for (int k = 0; k < kBracketKinds; ++k) {
      all += closes[g][k];
      if (closes[g][k] > closes[g][best]) best = (size_t)k;
    }
    bool agreed = closes[g][best] >= kAgreeingPlaces && closes[g][best] >= kAgreeing * (double)all;
    return agreed && kBrackets[best][1] != m.c ? kBrackets[best][1] : 0;
  };
  for (size_t g = 0; g < glyphs->size(); ++g) {
    char32_t want = wanted(g);
    if (!want) continue;
    Match& m = (*glyphs)[g].match;
    auto other = holder.find(want);
    if (other != holder.end()) {  // that partner is another glyph's: trade, if it wants this one
      Match& o = (*glyphs)[other->second].match;
      if (o.exact || wanted(other->second) != m.c) continue;
      std::swap(o.c, m.c);
      holder[o.c] = other->second;
    } else {
      holder.erase(m.c);
      m.runner_up = m.c, m.c = want;
    }
    holder[m.c] = g;
  }
}

}  // namespace

BitmapReadings ReadBitmaps(const docfile::Document& doc, const Recogniser& recogniser) {
  BitmapReadings out;
  out.cells.resize(256);
  out.glyphs.resize(doc.glyphs_read);
  docfile::Lines lines = docfile::SplitLines(doc);
  WalkText(doc, lines, [&](Unit u, unsigned id, size_t line, size_t column) {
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
            cell_bits, CellsBeside(cell_bits, out.cells), &out.cells);
  Recognise([fonts]() -> const Matcher& { return fonts->Wide(); }, recogniser.threshold,
            glyph_bits, std::vector<bool>(glyph_bits.size(), false), &out.glyphs, true);
  auto inexact = [&out] {
    return std::any_of(out.glyphs.begin(), out.glyphs.end(),
                       [](const Reading& r) { return !r.match.exact; });
  };
  if (inexact()) FromStandIn(fonts->WideStandIn(), glyph_bits, &out.glyphs);
  if (inexact() && !fonts->WideNear().Empty()) {
    MatchOtherFonts(fonts->WideNear(), recogniser.threshold, glyph_bits,
                    PlacesIn(doc, lines, out.glyphs.size()), &out.glyphs);
    PairBrackets(doc, lines, &out.glyphs);
  }
  if (inexact()) NearestOfOwn(fonts->Wide(), recogniser.threshold, glyph_bits, &out.glyphs);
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
