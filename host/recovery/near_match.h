// near_match.h — the characters most like a bitmap among the drawings of
// many fonts at several sizes, for documents drawn with a font none of the
// references is. A character may be drawn by many references; it counts
// by its most alike one. Host side only.
#pragma once
#include <array>
#include <vector>

#include "recovery/bitmap_match.h"

namespace recovery {

struct Candidate {
  char32_t c = 0;
  double likeness = 0;  // 0 to 1, as Likeness
};

class NearMatcher {
 public:
  NearMatcher(const std::vector<Reference>& refs, int width_px);
  // The `k` most alike characters, best first.
  std::vector<Candidate> Nearest(const Bits& bits, size_t k) const;
  bool Empty() const { return chars_.empty(); }

 private:
  using Coarse = std::array<float, 64>;  // 8 x 8, mean 0, length 1
  std::vector<char32_t> chars_;
  std::vector<Shape> shapes_;
  std::vector<Coarse> coarse_;
  int width_px_;
};

}  // namespace recovery
