// word_pairs.cpp — the lists' words counted into characters, the pairs
// within words, and the characters that end and begin words; a pair's
// probability from them, smoothed towards the character's share of text.
#include "recovery/word_pairs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "recovery/char_frequency.h"
#include "unicode/utf8.h"

namespace recovery {
namespace {

const char* const kWordLists[] = {
    "/usr/lib/python3/dist-packages/jieba/dict.txt",  // python3-jieba
    "/usr/share/rime-data/essay.txt",                 // rime-essay
};

// Of the places between two words, the share where a mark stands.
constexpr double kMarkShare = 0.15;
// How much of a pair's probability is the character's share alone: a pair
// no word holds is unlikely, not impossible.
constexpr double kShareAlone = 0.02;
constexpr double kFloor = 1e-7;
// A character neither a word nor the frequency list holds, as a mark.
constexpr double kUnknownMark = 1e-4;

uint64_t KeyOf(char32_t a, char32_t b) { return (uint64_t)a << 32 | b; }

}  // namespace

const WordPairs& WordPairs::Installed() {
  static const WordPairs pairs(std::vector<std::string>(std::begin(kWordLists), std::end(kWordLists)));
  return pairs;
}

WordPairs::WordPairs(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    std::ifstream in(file);
    List list;
    for (std::string line; std::getline(in, line);) {
      size_t gap = line.find_first_of(" \t");
      if (gap == std::string::npos) continue;
      double count = std::atof(line.c_str() + gap + 1);
      std::u32string word = unicode::DecodeUtf8(line.substr(0, gap));
      if (count <= 0 || word.empty()) continue;
      for (size_t i = 0; i < word.size(); ++i) {
        list.chars[word[i]].all += count;
        if (i) list.within[KeyOf(word[i - 1], word[i])] += count;
      }
      list.chars[word.front()].begins += count;
      list.chars[word.back()].ends += count;
      list.characters += count * (double)word.size();
      list.words += count;
    }
    if (list.words > 0) lists_.push_back(std::move(list));
  }
  for (size_t i = 0; i < lists_.size(); ++i)
    for (const auto& [key, count] : lists_[i].within) {
      bool counted = false;  // with an earlier list that holds it too
      for (size_t j = 0; j < i && !counted; ++j) counted = lists_[j].within.count(key) > 0;
      if (!counted) commonest_ = std::max(commonest_, Within(key));
    }
  // The marks: the characters of the frequency list no word holds, the
  // typed punctuation first; their shares fall as 1 / rank.
  std::u32string ranked = unicode::DecodeUtf8(kCharsByFrequency);
  for (size_t r = 0; r < ranked.size(); ++r)
    if (std::none_of(lists_.begin(), lists_.end(), [&](const List& l) { return Of(l, ranked[r]); }))
      marks_ += 1.0 / (double)(r + 1);
}

const WordPairs::Counts* WordPairs::Of(const List& list, char32_t c) const {
  auto found = list.chars.find(c);
  return found == list.chars.end() ? nullptr : &found->second;
}

double WordPairs::Mark(char32_t c) const {
  int rank = FrequencyRank(c);
  return rank < 0 || marks_ <= 0 ? kUnknownMark : 1.0 / ((rank + 1) * marks_);
}

double WordPairs::Next(size_t index, char32_t a, char32_t b) const {
  const List& list = lists_[index];
  const Counts *ca = a ? Of(list, a) : nullptr, *cb = Of(list, b);
  // After a word's end (or at the beginning) comes a mark or a word.
  double begins = cb ? (1 - kMarkShare) * cb->begins / list.words : kMarkShare * Mark(b);
  double p;
  if (!ca) {
    p = begins;
  } else {
    auto found = cb ? list.within.find(KeyOf(a, b)) : list.within.end();
    double within = found == list.within.end() ? 0 : found->second / ca->all;
    p = within + ca->ends / ca->all * begins;
  }
  double alone = cb ? cb->all / list.words / 3 : kMarkShare * Mark(b);
  return (1 - kShareAlone) * p + kShareAlone * alone + kFloor;
}

double WordPairs::Within(uint64_t key) const {
  double all = 0;
  for (const List& list : lists_) {
    auto found = list.within.find(key);
    if (found != list.within.end()) all += found->second;
  }
  return all;
}

double WordPairs::Weight(char32_t a, char32_t b) const {
  double all = Within(KeyOf(a, b));
  return all > 0 ? std::log1p(all) / std::log1p(commonest_) : 0;
}

double WordPairs::Alone(char32_t c) const {
  double sum = 0;
  for (const List& list : lists_) {
    const Counts* counts = Of(list, c);
    sum += counts ? (1 - kMarkShare) * counts->all / list.characters : kMarkShare * Mark(c);
  }
  return (lists_.empty() ? 0 : sum / (double)lists_.size()) + kFloor;
}

}  // namespace recovery
