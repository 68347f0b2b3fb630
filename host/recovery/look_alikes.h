// look_alikes.h — the characters one font draws exactly alike, in the order
// doctext prefers them. Read alone, such a bitmap gives back the preferred
// character; where a document holds several bitmaps of one kind, makedoc
// numbered them in code point order and doctext gives back as many of the
// preferred characters in that order. So a document holding a less
// preferred one also carries the glyphs (or cells) of every character
// preferred to it, unused by its text: makedoc asks this table which those
// are. Host side only.
#pragma once
#include <unordered_map>
#include <utility>
#include <vector>

#include "recovery/bitmap_match.h"

namespace recovery {

struct BitsHash {
  size_t operator()(const Bits& b) const;
};

class LookAlikes {
 public:
  LookAlikes() = default;
  // `refs` in order of preference, as a Matcher takes them.
  explicit LookAlikes(const std::vector<Reference>& refs);
  // The characters drawn exactly as c and preferred to it, the most
  // preferred first; empty for c the preferred one of its kind, or alone.
  std::vector<char32_t> PreferredTo(char32_t c) const;
  // The characters that draw `bits`, the most preferred first; empty for a
  // bitmap drawn by one character or none.
  std::vector<char32_t> Twins(const Bits& bits) const;

 private:
  std::vector<std::vector<char32_t>> groups_;
  std::unordered_map<char32_t, std::pair<size_t, size_t>> place_;  // group, position
  std::unordered_map<Bits, size_t, BitsHash> by_bits_;             // group
};

// The characters of `bitmaps` bitmaps of one document drawn alike by
// `twins` (in order of preference), in the order of their glyph indices or
// cell bytes: the most preferred ones, as many as the bitmaps (at most all
// twins), by code point. makedoc writes them so and doctext reads them so.
std::vector<char32_t> TieOrder(const std::vector<char32_t>& twins, size_t bitmaps);

// Those of `refs` drawn exactly as another of them, in their order.
std::vector<Reference> DrawnAlike(const std::vector<Reference>& refs);

}  // namespace recovery
