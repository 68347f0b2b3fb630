// near_match.h — the characters most like a bitmap among the drawings of
// many fonts at several sizes, for documents drawn with a font none of the
// references is. A character is drawn by many references: it counts by
// how near its mean drawing lies in the terms learnt from them all
// (discriminant.h), and by its most alike one. Host side only.
#pragma once
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "recovery/bitmap_match.h"
#include "recovery/discriminant.h"
#include "recovery/stroke_directions.h"

namespace recovery {

struct Candidate {
  char32_t c = 0;
  double likeness = 0;  // 0 to 1, as Likeness
};

class NearMatcher {
 public:
  // `ends`: where each font's (and size's) references end in `refs`; each
  // such set has an em of its own. What is learnt from them is kept in
  // `cache_folder` (empty: none), for these very references.
  NearMatcher(const std::vector<Reference>& refs, const std::vector<size_t>& ends,
              const std::string& cache_folder = "");
  ~NearMatcher();
  // The `k` most alike characters, best first, for a bitmap of a document
  // whose glyphs' em is `em`; for a blank one the ideographic space.
  std::vector<Candidate> Nearest(const Bits& bits, const Em& em, size_t k) const;
  bool Empty() const { return discriminant_.dims == 0; }

 private:
  // Reference i's description, made at its first use, once for all threads.
  const Directions& DrawingOf(size_t i) const;

  Discriminant discriminant_;
  std::vector<std::vector<uint32_t>> drawings_of_;  // per character of it, its references
  std::vector<Bits> bits_;                          // per reference
  std::unique_ptr<Directions[]> drawings_;
  mutable std::vector<std::once_flag> made_;
  std::vector<Box> boxes_;
  std::vector<uint16_t> em_of_;  // which of ems_ each reference lies in
  std::vector<Em> ems_;
};

}  // namespace recovery
