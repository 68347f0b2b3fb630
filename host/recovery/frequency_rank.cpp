// frequency_rank.cpp — the generated list read once into a table of ranks.
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "recovery/char_frequency.h"

namespace recovery {
namespace {

std::unordered_map<char32_t, int> Ranks() {
  std::unordered_map<char32_t, int> ranks;
  const auto* p = reinterpret_cast<const uint8_t*>(kCharsByFrequency);
  const uint8_t* end = p + std::strlen(kCharsByFrequency);
  while (p < end) {
    int extra = *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
    char32_t c = *p++ & (0x7F >> (extra ? extra + 1 : 0));
    for (int i = 0; i < extra && p < end; ++i) c = (c << 6) | (*p++ & 0x3F);
    ranks.emplace(c, (int)ranks.size());
  }
  return ranks;
}

}  // namespace

int FrequencyRank(char32_t c) {
  static const std::unordered_map<char32_t, int> ranks = Ranks();
  auto found = ranks.find(c);
  return found == ranks.end() ? -1 : found->second;
}

}  // namespace recovery
