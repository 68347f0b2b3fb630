// near_match.h — the characters most like a bitmap among the drawings of
// many fonts at several sizes, for documents drawn with a font none of the
// references is. A character may be drawn by many references; it counts
// by its most alike one. Host side only.
#pragma once
#include <array>
#include <vector>

#include "recovery/bitmap_match.h"
#include "recovery/stroke_directions.h"

namespace recovery {

struct Candidate {
  char32_t c = 0;
  double likeness = 0;  // 0 to 1, as Likeness
};

class NearMatcher {
 public:
  // `ends`: where each font's (and size's) references end in `refs`; each
  // such set has an em of its own.
  NearMatcher(const std::vector<Reference>& refs, const std::vector<size_t>& ends);
  // The `k` most alike characters, best first, for a bitmap of a document
  // whose glyphs' em is `em`; for a blank one the ideographic space.
  std::vector<Candidate> Nearest(const Bits& bits, const Em& em, size_t k) const;
  bool Empty() const { return chars_.empty(); }

  // The directions in 4 x 4 zones, mean 0, length 1.
  using Coarse = std::array<float, kDirections * kZones * kZones / 4>;

 private:
  std::vector<char32_t> chars_;
  std::vector<Box> boxes_;
  std::vector<Bits> bits_;
  std::vector<Coarse> coarse_;
  std::vector<Directions> directions_;
  std::vector<uint16_t> em_of_;  // which of ems_ each reference lies in
  std::vector<Em> ems_;
};

}  // namespace recovery
