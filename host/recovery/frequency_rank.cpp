// frequency_rank.cpp — the generated list read once into a table of ranks.
#include <unordered_map>

#include "recovery/char_frequency.h"
#include "unicode/utf8.h"

namespace recovery {
namespace {

std::unordered_map<char32_t, int> Ranks() {
  std::unordered_map<char32_t, int> ranks;
  for (char32_t c : unicode::DecodeUtf8(kCharsByFrequency)) ranks.emplace(c, (int)ranks.size());
  return ranks;
}

}  // namespace

int FrequencyRank(char32_t c) {
  static const std::unordered_map<char32_t, int> ranks = Ranks();
  auto found = ranks.find(c);
  return found == ranks.end() ? -1 : found->second;
}

}  // namespace recovery
