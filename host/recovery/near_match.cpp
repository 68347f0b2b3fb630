// near_match.cpp — each reference described by its strokes' directions
// once, a discriminant learnt from them all; a glyph's nearest characters
// are those whose mean lies nearest it in the discriminant's terms, then
// weighed by where the glyph's box lies in its em against the nearest
// placed of that character's drawings.
#include "recovery/near_match.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "recovery/parallel.h"
#include "recovery/reference_cache.h"

namespace recovery {
namespace {

constexpr size_t kShortList = 40;  // characters weighed by place
constexpr char32_t kIdeographicSpace = 0x3000;
// How much a box placed otherwise in its em counts against a likeness: a
// full stop and a zero are alike but for their place and size.
constexpr double kPlaceWeight = 0.2;
// The likeness of a glyph at squared distance d from a character's mean
// is exp(-d / this): a drawing of that character lies at about
// kDiscriminantDims (0.85), one of another character much further.
constexpr double kSpread = 1000;
// How much of a likeness is the discriminant's; the rest is the best
// product of the glyph's directions with one of the character's drawings,
// which speaks for sizes and designs far from the character's mean.
constexpr double kLearnt = 0.5;

}  // namespace

// What the discriminant is learnt from: every reference (its character
// and bitmap), where each set ends, and the code that describes and learns.
std::string DiscriminantKey(const std::vector<Reference>& refs, const std::vector<size_t>& ends) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  auto mix = [&h](uint64_t v) {
    for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 0x100000001b3ull;
  };
  for (const Reference& r : refs) {
    mix(r.c);
    for (uint64_t w : r.bits.w) mix(w);
  }
  for (size_t e : ends) mix(e);
  return std::string(kDiscriminantVersion) + "\n" + std::to_string(refs.size()) + " references\n" +
         std::to_string(h) + "\n";
}

NearMatcher::NearMatcher(const std::vector<Reference>& refs, const std::vector<size_t>& ends,
                         const std::string& cache_folder) {
  std::vector<Box> boxes(refs.size());
  for (size_t i = 0; i < refs.size(); ++i) boxes[i] = BoxOf(refs[i].bits);
  std::vector<char32_t> chars;
  size_t from = 0;
  for (size_t end : ends) {
    ems_.push_back(EmOf(std::vector<Box>(boxes.begin() + (long)from, boxes.begin() + (long)end)));
    for (size_t i = from; i < end; ++i) {
      if (boxes[i].blank) continue;
      chars.push_back(refs[i].c), bits_.push_back(refs[i].bits);
      boxes_.push_back(boxes[i]);
      em_of_.push_back((uint16_t)(ems_.size() - 1));
    }
    from = end;
  }
  // Not filled: the pages of a drawing no glyph asks for are never touched.
  drawings_.reset(new Directions[chars.size()]);
  made_ = std::vector<std::once_flag>(chars.size());
  auto learn = [&] {
    ParallelFor(chars.size(), [&](size_t i) { DrawingOf(i); });
    return LearnDiscriminant(chars, drawings_.get());
  };
  std::string learnt = CachedBlob(cache_folder, DiscriminantKey(refs, ends),
                                  [&] { return EncodeDiscriminant(learn()); });
  if (!DecodeDiscriminant(learnt, &discriminant_)) discriminant_ = learn();  // not one: damaged
  std::unordered_map<char32_t, size_t> index;
  for (size_t c = 0; c < discriminant_.chars.size(); ++c) index[discriminant_.chars[c]] = c;
  drawings_of_.resize(discriminant_.chars.size());
  for (size_t i = 0; i < chars.size(); ++i) {
    auto found = index.find(chars[i]);
    if (found != index.end()) drawings_of_[found->second].push_back((uint32_t)i);
  }
}

NearMatcher::~NearMatcher() = default;

const Directions& NearMatcher::DrawingOf(size_t i) const {
  std::call_once(made_[i], [&] { drawings_[i] = DirectionsOf(bits_[i]); });
  return drawings_[i];
}

std::vector<Candidate> NearMatcher::Nearest(const Bits& bits, const Em& em, size_t k) const {
  std::vector<Candidate> out;
  Box box = BoxOf(bits);
  if (box.blank) return {Candidate{kIdeographicSpace, 1}};  // blank in every font
  if (Empty()) return out;
  std::vector<float> projected(discriminant_.dims);
  Directions dirs = DirectionsOf(bits);
  Project(discriminant_, dirs, projected.data());
  std::vector<std::pair<float, size_t>> order(discriminant_.chars.size());
  for (size_t c = 0; c < order.size(); ++c)
    order[c] = {DistanceFromMean(discriminant_, projected.data(), c), c};
  size_t keep = std::min(kShortList, order.size());
  std::partial_sort(order.begin(), order.begin() + (long)keep, order.end());
  for (size_t n = 0; n < keep; ++n) {
    auto [distance, c] = order[n];
    double place = 1e9, cosine = -1;
    for (uint32_t i : drawings_of_[c]) {
      place = std::min(place, PlaceInEm(box, em, boxes_[i], ems_[em_of_[i]], kPlaceWeight));
      cosine = std::max(cosine, (double)DirectionLikeness(dirs, DrawingOf(i)));
    }
    double like =
        std::max(0.0, kLearnt * std::exp(-distance / kSpread) + (1 - kLearnt) * cosine - place);
    out.push_back(Candidate{discriminant_.chars[c], like});
  }
  std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
    return a.likeness != b.likeness ? a.likeness > b.likeness : a.c < b.c;
  });
  if (out.size() > k) out.resize(k);
  return out;
}

}  // namespace recovery
