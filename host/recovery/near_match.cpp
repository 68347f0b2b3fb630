// near_match.cpp — two passes: every reference by a coarse 8 x 8 grid (a
// quarter of the fine one's cost), then the best few hundred by the full
// likeness.
#include "recovery/near_match.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "recovery/parallel.h"

namespace recovery {
namespace {

constexpr size_t kShortList = 400;
constexpr char32_t kIdeographicSpace = 0x3000;
// How much a box placed otherwise in its em counts against a likeness: a
// full stop and a zero are alike but for their place and size.
constexpr double kPlaceWeight = 0.2;

std::array<float, 64> CoarseOf(const Shape& s) {
  std::array<float, 64> g{};
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) g[(y / 2) * 8 + x / 2] += s.grey[y * 16 + x];
  float mean = 0, norm = 0;
  for (float v : g) mean += v;
  mean /= 64;
  for (float& v : g) v -= mean, norm += v * v;
  norm = std::sqrt(norm);
  for (float& v : g) v = norm > 0 ? v / norm : 0;
  return g;
}

}  // namespace

NearMatcher::NearMatcher(const std::vector<Reference>& refs, const std::vector<size_t>& ends) {
  std::vector<Shape> shapes(refs.size());
  ParallelFor(refs.size(), [&](size_t i) { shapes[i] = ShapeOf(refs[i].bits); });
  size_t from = 0;
  for (size_t end : ends) {
    ems_.push_back(EmOf(std::vector<Shape>(shapes.begin() + (long)from, shapes.begin() + (long)end)));
    for (size_t i = from; i < end; ++i) {
      if (shapes[i].blank) continue;
      chars_.push_back(refs[i].c);
      coarse_.push_back(CoarseOf(shapes[i]));
      shapes_.push_back(shapes[i]);
      em_of_.push_back((uint16_t)(ems_.size() - 1));
    }
    from = end;
  }
}

std::vector<Candidate> NearMatcher::Nearest(const Bits& bits, const Em& em, size_t k) const {
  std::vector<Candidate> out;
  Shape shape = ShapeOf(bits);
  if (shape.blank) return {Candidate{kIdeographicSpace, 1}};  // blank in every font
  if (chars_.empty()) return out;
  std::array<float, 64> coarse = CoarseOf(shape);
  std::vector<std::pair<float, size_t>> order(chars_.size());
  for (size_t i = 0; i < chars_.size(); ++i) {
    float dot = 0;
    for (int j = 0; j < 64; ++j) dot += coarse[j] * coarse_[i][j];
    order[i] = {-dot, i};
  }
  size_t keep = std::min(kShortList, order.size());
  std::partial_sort(order.begin(), order.begin() + (long)keep, order.end());
  std::unordered_map<char32_t, double> best;
  for (size_t n = 0; n < keep; ++n) {
    size_t i = order[n].second;
    double like = LikenessInEm(shape, em, shapes_[i], ems_[em_of_[i]], kPlaceWeight);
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
