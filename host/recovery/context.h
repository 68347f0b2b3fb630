// context.h — choosing among a glyph's near matches by the text around
// it: each choice weighed by how likely it makes the pairs it stands in
// with its neighbours' choices, over all its places in the document (one
// glyph is one character throughout), a few rounds. Host side only.
#pragma once
#include <cstddef>
#include <map>
#include <vector>

#include "recovery/word_pairs.h"

namespace recovery {

// One character a glyph may be. `score` in units of likeness: the shape's,
// the character's commonness and, after WeighByContext, its context;
// `chance` the share of the glyph's readings it has after them.
struct Choice {
  double score, likeness;
  char32_t c;
  double chance = 0;
};

// Where each glyph stands: the glyphs right before and after it on its
// lines, how often, and how often it is used in all.
struct Places {
  std::vector<std::map<size_t, size_t>> before, after;
  std::vector<size_t> uses;
};

// `known[g]`: the character of a glyph matched exactly, else 0 (then
// `choices[g]` are its choices, none when nothing is like it).
void WeighByContext(const WordPairs& words, const Places& places, const std::vector<char32_t>& known,
                    std::vector<std::vector<Choice>>* choices);

}  // namespace recovery
