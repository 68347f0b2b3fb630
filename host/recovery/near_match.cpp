// near_match.cpp — three passes: every reference by the directions of its
// strokes in 4 x 4 zones (128 products), the best few thousand by them in
// 8 x 8 zones, and of the best few hundred the boxes' places in their ems.
#include "recovery/near_match.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "recovery/parallel.h"

namespace recovery {
namespace {

constexpr size_t kFirstList = 3000;
constexpr size_t kShortList = 400;
constexpr char32_t kIdeographicSpace = 0x3000;
// How much a box placed otherwise in its em counts against a likeness: a
// full stop and a zero are alike but for their place and size.
constexpr double kPlaceWeight = 0.2;

// Each 2 x 2 zones as one, again of mean 0 and length 1.
NearMatcher::Coarse CoarseOf(const Directions& d) {
  NearMatcher::Coarse g{};
  constexpr int kHalf = kZones / 2;
  for (int k = 0; k < kDirections; ++k)
    for (int y = 0; y < kZones; ++y)
      for (int x = 0; x < kZones; ++x)
        g[(k * kHalf + y / 2) * kHalf + x / 2] += d[(k * kZones + y) * kZones + x];
  float mean = 0, norm = 0;
  for (float v : g) mean += v;
  mean /= (float)g.size();
  for (float& v : g) v -= mean, norm += v * v;
  norm = std::sqrt(norm);
  for (float& v : g) v = norm > 0 ? v / norm : 0;
  return g;
}

}  // namespace

NearMatcher::NearMatcher(const std::vector<Reference>& refs, const std::vector<size_t>& ends) {
  std::vector<Box> boxes(refs.size());
  for (size_t i = 0; i < refs.size(); ++i) boxes[i] = BoxOf(refs[i].bits);
  size_t from = 0;
  for (size_t end : ends) {
    ems_.push_back(EmOf(std::vector<Box>(boxes.begin() + (long)from, boxes.begin() + (long)end)));
    for (size_t i = from; i < end; ++i) {
      if (boxes[i].blank) continue;
      chars_.push_back(refs[i].c);
      boxes_.push_back(boxes[i]);
      bits_.push_back(refs[i].bits);
      em_of_.push_back((uint16_t)(ems_.size() - 1));
    }
    from = end;
  }
  directions_.resize(chars_.size());
  coarse_.resize(chars_.size());
  ParallelFor(chars_.size(), [&](size_t i) {
    directions_[i] = DirectionsOf(bits_[i]);
    coarse_[i] = CoarseOf(directions_[i]);
  });
}

std::vector<Candidate> NearMatcher::Nearest(const Bits& bits, const Em& em, size_t k) const {
  std::vector<Candidate> out;
  Box box = BoxOf(bits);
  if (box.blank) return {Candidate{kIdeographicSpace, 1}};  // blank in every font
  if (chars_.empty()) return out;
  Directions dirs = DirectionsOf(bits);
  Coarse coarse = CoarseOf(dirs);
  std::vector<std::pair<float, size_t>> order(chars_.size());
  for (size_t i = 0; i < chars_.size(); ++i) {
    order[i] = {-DotOf(coarse.data(), coarse_[i].data(), (int)coarse.size()), i};
  }
  size_t keep = std::min(kFirstList, order.size());
  std::partial_sort(order.begin(), order.begin() + (long)keep, order.end());
  for (size_t n = 0; n < keep; ++n)
    order[n].first = -DirectionLikeness(dirs, directions_[order[n].second]);
  size_t fine = std::min(kShortList, keep);
  std::partial_sort(order.begin(), order.begin() + (long)fine, order.begin() + (long)keep);
  std::unordered_map<char32_t, double> best;
  for (size_t n = 0; n < fine; ++n) {
    size_t i = order[n].second;
    double place = PlaceInEm(box, em, boxes_[i], ems_[em_of_[i]], kPlaceWeight);
    double like = std::max(0.0, -order[n].first - place);
    double& b = best[chars_[i]];
    b = std::max(b, like);
  }
  for (const auto& [c, like] : best) out.push_back(Candidate{c, like});
  std::sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) {
    return a.likeness != b.likeness ? a.likeness > b.likeness : a.c < b.c;
  });
  if (out.size() > k) out.resize(k);
  return out;
}

}  // namespace recovery
