// word_pairs.h — which characters follow each other in Chinese words, from
// Debian's word lists where they are installed (python3-jieba's dictionary
// with counts, simplified; rime-essay's weighted words, mostly
// traditional): the context that chooses among near matches of a glyph.
// Host side only.
#pragma once
#include <string>
#include <unordered_map>
#include <vector>

namespace recovery {

class WordPairs {
 public:
  // The lists installed on this machine, read once; empty without them.
  static const WordPairs& Installed();
  // From files of "word count ..." or "word<TAB>weight" lines.
  explicit WordPairs(const std::vector<std::string>& files);
  // 0 when no word holds a right before b; up to 1 for the commonest pair.
  double Weight(char32_t a, char32_t b) const;
  bool Empty() const { return weights_.empty(); }

 private:
  std::unordered_map<uint64_t, float> weights_;
};

}  // namespace recovery
