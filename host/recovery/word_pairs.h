// word_pairs.h — which character follows which in Chinese text, from
// Debian's word lists where they are installed (python3-jieba's dictionary
// with counts, simplified; rime-essay's weighted words, mostly
// traditional), each list a model of its own: a text as its words drawn
// one after another by their counts, so a pair stands side by side inside
// a word or across the end of one and the beginning of the next. The
// context that chooses among near matches of a glyph. Host side only.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace recovery {

class WordPairs {
 public:
  // The lists installed on this machine, read once; empty without them.
  static const WordPairs& Installed();
  // From files of "word count ..." or "word<TAB>weight" lines, one model
  // each.
  explicit WordPairs(const std::vector<std::string>& files);
  size_t Lists() const { return lists_.size(); }
  bool Empty() const { return lists_.empty(); }
  // The probability that b follows a in a text of list `list`'s words; a
  // 0: b begins the text (a line, or what stands after a character no
  // word holds). A character no word holds is a mark between words, by
  // its rank in the frequency list.
  double Next(size_t list, char32_t a, char32_t b) const;
  // The share of c in text, the lists alike.
  double Alone(char32_t c) const;
  // How common the pair a b is inside the lists' words, on a logarithmic
  // scale: 0 when no word holds a right before b, 1 for the commonest.
  double Weight(char32_t a, char32_t b) const;

 private:
  // Of each character, over every word weighed by its count: how often it
  // stands in one, ends one, begins one.
  struct Counts {
    double all = 0, ends = 0, begins = 0;
  };
  struct List {
    std::unordered_map<char32_t, Counts> chars;
    std::unordered_map<uint64_t, double> within;  // a right before b inside a word
    double characters = 0, words = 0;
  };
  const Counts* Of(const List& list, char32_t c) const;
  double Mark(char32_t c) const;  // of the marks between words
  double Within(uint64_t key) const;  // a pair's count inside words, all lists
  std::vector<List> lists_;
  double marks_ = 0;  // the sum over the marks' 1 / (rank + 1)
  double commonest_ = 0;  // the count of the commonest pair within words, all lists
};

}  // namespace recovery
