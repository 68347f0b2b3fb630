// word_pairs.cpp — every pair of neighbours in every word, counted with the
// word's count, on a logarithmic scale.
#include "recovery/word_pairs.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "unicode/utf8.h"

namespace recovery {
namespace {

const char* const kWordLists[] = {
    "/usr/lib/python3/dist-packages/jieba/dict.txt",  // python3-jieba
    "/usr/share/rime-data/essay.txt",                 // rime-essay
};

uint64_t KeyOf(char32_t a, char32_t b) { return (uint64_t)a << 32 | b; }

}  // namespace

const WordPairs& WordPairs::Installed() {
  static const WordPairs pairs(std::vector<std::string>(std::begin(kWordLists), std::end(kWordLists)));
  return pairs;
}

WordPairs::WordPairs(const std::vector<std::string>& files) {
  std::unordered_map<uint64_t, double> counts;
  for (const std::string& file : files) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      size_t gap = line.find_first_of(" \t");
      if (gap == std::string::npos) continue;
      double count = std::atof(line.c_str() + gap + 1);
      std::u32string word = unicode::DecodeUtf8(line.substr(0, gap));
      for (size_t i = 1; i < word.size(); ++i) counts[KeyOf(word[i - 1], word[i])] += count;
    }
  }
  double most = 0;
  for (const auto& [key, n] : counts) most = std::max(most, n);
  for (const auto& [key, n] : counts)
    weights_.emplace(key, (float)(std::log1p(n) / std::log1p(most)));
}

double WordPairs::Weight(char32_t a, char32_t b) const {
  auto found = weights_.find(KeyOf(a, b));
  return found == weights_.end() ? 0 : found->second;
}

}  // namespace recovery
