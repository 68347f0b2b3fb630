// bitmap_match.cpp — exact lookup by hash; otherwise both bitmaps are
// brought to one size and compared pixel by pixel. Fonts of other sizes
// and designs draw a character at another scale and place, so the ink's
// bounding box is scaled (keeping its proportions) into a 16 x 16 grid of
// grey levels and softened by one pixel; the likeness is the correlation of
// the two grids, less a penalty for boxes of different place and size in
// the cell (which tells punctuation apart). Cost: the shapes of all
// references are made once, when the first inexact bitmap comes; then one
// pass of 256 products per reference for each distinct bitmap.
#include "recovery/bitmap_match.h"

#include <algorithm>
#include <cmath>

namespace recovery {

namespace {

constexpr int kGrid = 16;
constexpr int kSuper = 4;             // samples per grid cell and axis
constexpr double kPlacePenalty = 0.15;  // per cell of difference in the boxes' edges
constexpr double kCommonBonus = 0.05;
constexpr double kSmallMarkPlace = 0.6;  // more weight of place for a mark of no size
constexpr double kSureMargin = 0.2;     // a runner-up this far behind or more leaves no doubt
constexpr float kSoftening = 0.25f;     // weight of the eight neighbours

uint16_t Row(const Bits& b, int r) { return (uint16_t)(b.w[r / 4] >> (16 * (r % 4))); }
void SetRow(Bits* b, int r, uint16_t v) { b->w[r / 4] |= (uint64_t)v << (16 * (r % 4)); }

}  // namespace

static_assert(sizeof(Shape::grey) == kGrid * kGrid * sizeof(float), "a 16 x 16 grid");

namespace {

void Soften(std::array<float, kGrid * kGrid>* g) {
  std::array<float, kGrid * kGrid> out{};
  for (int y = 0; y < kGrid; ++y)
    for (int x = 0; x < kGrid; ++x) {
      float sum = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int sx = x + dx, sy = y + dy;
          if (sx >= 0 && sx < kGrid && sy >= 0 && sy < kGrid)
            sum += (*g)[sy * kGrid + sx] * (dx || dy ? kSoftening : 1.0f);
        }
      out[y * kGrid + x] = sum;
    }
  *g = out;
}

void Normalise(std::array<float, kGrid * kGrid>* g) {
  float mean = 0, norm = 0;
  for (float v : *g) mean += v;
  mean /= (float)g->size();
  for (float& v : *g) v -= mean, norm += v * v;
  norm = std::sqrt(norm);
  for (float& v : *g) v = norm > 0 ? v / norm : 0;
}

}  // namespace

Shape ShapeOf(const Bits& b) {
  Shape s;
  Box box = BoxOf(b);
  if (box.blank) return s;
  s.blank = false;
  s.x0 = box.x0, s.y0 = box.y0, s.x1 = box.x1, s.y1 = box.y1;
  float side = std::max(s.x1 - s.x0, s.y1 - s.y0);
  float cx = (s.x0 + s.x1) / 2, cy = (s.y0 + s.y1) / 2;
  // How many of each grid cell's samples fall on each pixel column and row:
  // a cell's ink is the sum over its rows of their weight times that of the
  // columns inked in them (a few pixels a cell, not its 16 samples).
  constexpr int kSamples = kGrid * kSuper;
  float across[kGrid][16] = {}, down[kGrid][kRows] = {};
  int first[kGrid], last[kGrid];  // the pixel columns each grid column covers
  for (int g = 0; g < kGrid; ++g) first[g] = 16, last[g] = -1;
  for (int g = 0; g < kSamples; ++g) {
    float at = ((g + 0.5f) / kSamples - 0.5f) * side;
    int ix = (int)std::floor(cx + at), iy = (int)std::floor(cy + at);
    if (ix >= 0 && ix < 16) {
      across[g / kSuper][ix] += 1;
      first[g / kSuper] = std::min(first[g / kSuper], ix);
      last[g / kSuper] = std::max(last[g / kSuper], ix);
    }
    if (iy >= 0 && iy < kRows) down[g / kSuper][iy] += 1;
  }
  for (int gy = 0; gy < kGrid; ++gy) {
    float inked[16] = {};  // per pixel column, the samples of this grid row on ink
    for (int y = 0; y < kRows; ++y) {
      if (down[gy][y] == 0) continue;
      uint16_t bits = Row(b, y);
      for (int x = 0; bits && x < 16; ++x)
        if ((bits >> (15 - x)) & 1) inked[x] += down[gy][y];
    }
    for (int gx = 0; gx < kGrid; ++gx) {
      float sum = 0;
      for (int x = first[gx]; x <= last[gx]; ++x) sum += across[gx][x] * inked[x];
      s.grey[gy * kGrid + gx] = sum;
    }
  }
  Soften(&s.grey);
  Normalise(&s.grey);
  return s;
}

double Likeness(const Shape& a, const Shape& b, int width_px) {
  if (a.blank || b.blank) return a.blank && b.blank ? 1 : 0;
  float dot = 0;
  for (int i = 0; i < kGrid * kGrid; ++i) dot += a.grey[i] * b.grey[i];
  double place = (std::fabs(a.x0 - b.x0) + std::fabs(a.x1 - b.x1)) / width_px +
                 (std::fabs(a.y0 - b.y0) + std::fabs(a.y1 - b.y1)) / kRows;
  return std::max(0.0, (double)dot - kPlacePenalty * place / 2);
}

Box BoxOf(const Bits& b) {
  Box box;
  int x0 = 16, y0 = kRows, x1 = -1, y1 = -1;
  for (int y = 0; y < kRows; ++y) {
    uint16_t row = Row(b, y);
    if (!row) continue;
    y0 = std::min(y0, y), y1 = y;
    x0 = std::min(x0, __builtin_clz(row) - 16), x1 = std::max(x1, 15 - __builtin_ctz(row));
  }
  if (x1 < 0) return box;
  return Box{false, (float)x0, (float)y0, (float)x1 + 1, (float)y1 + 1};
}

Em EmOf(const std::vector<Box>& boxes) {
  std::vector<float> edges[4];
  for (const Box& s : boxes) {
    if (s.blank) continue;
    edges[0].push_back(s.x0), edges[1].push_back(s.y0);
    edges[2].push_back(s.x1), edges[3].push_back(s.y1);
  }
  Em em;
  if (edges[0].empty()) return em;
  float* out[4] = {&em.x0, &em.y0, &em.x1, &em.y1};
  for (int e = 0; e < 4; ++e) {
    std::vector<float>& v = edges[e];
    std::nth_element(v.begin(), v.begin() + (long)(v.size() / 2), v.end());
    *out[e] = v[v.size() / 2];
  }
  if (em.x1 - em.x0 < 2 || em.y1 - em.y0 < 2) em = Em{};  // no font of ideographs
  return em;
}

double PlaceInEm(const Box& a, const Em& in_a, const Box& b, const Em& in_b, double place_weight) {
  if (a.blank || b.blank) return 0;
  float wa = in_a.x1 - in_a.x0, ha = in_a.y1 - in_a.y0, wb = in_b.x1 - in_b.x0,
        hb = in_b.y1 - in_b.y0;
  auto x = [](float v, float from, float size) { return (v - from) / size; };
  double place = std::fabs(x(a.x0, in_a.x0, wa) - x(b.x0, in_b.x0, wb)) +
                 std::fabs(x(a.x1, in_a.x0, wa) - x(b.x1, in_b.x0, wb)) +
                 std::fabs(x(a.y0, in_a.y0, ha) - x(b.y0, in_b.y0, hb)) +
                 std::fabs(x(a.y1, in_a.y0, ha) - x(b.y1, in_b.y0, hb));
  // Punctuation is told by where it sits more than by its few pixels: the
  // smaller the mark (its longer side against its em), the more its place
  // counts.
  double side = std::max((a.x1 - a.x0) / wa, (a.y1 - a.y0) / ha);
  double weight = place_weight + kSmallMarkPlace * std::max(0.0, 1 - side);
  return weight * place / 2;
}

double ConfidenceOf(double likeness, double margin) {
  return std::min(likeness, 0.999) * std::min(1.0, std::max(0.0, margin) / kSureMargin);
}

Bits BitsOf(const uint8_t* rows, int row_bytes) {
  Bits b;
  for (int r = 0; r < kRows; ++r) {
    uint16_t v = (uint16_t)(rows[r * row_bytes] << 8);
    if (row_bytes == 2) v |= rows[r * 2 + 1];
    SetRow(&b, r, v);
  }
  return b;
}

size_t Matcher::Hash::operator()(const Bits& b) const {
  uint64_t h = 0;
  for (uint64_t w : b.w) h = (h ^ w) * 0x100000001B3ull;
  return (size_t)(h ^ (h >> 29));
}

Matcher::Matcher(std::vector<Reference> refs, int width_px)
    : refs_(std::move(refs)), width_px_(width_px) {
  for (size_t i = 0; i < refs_.size(); ++i) exact_[refs_[i].bits].push_back(i);
}

Matcher::~Matcher() = default;

std::vector<char32_t> Matcher::Twins(const Bits& bits) const {
  std::vector<char32_t> twins;
  auto found = exact_.find(bits);
  if (found != exact_.end())
    for (size_t i : found->second) twins.push_back(refs_[i].c);
  return twins;
}

Match Matcher::Best(const Bits& bits, double threshold) const {
  Match m;
  auto found = exact_.find(bits);
  if (found != exact_.end()) {
    m.c = refs_[found->second.front()].c;
    m.likeness = m.confidence = 1;
    m.exact = true;
    return m;
  }
  std::call_once(shapes_made_, [this] {
    for (const Reference& r : refs_) shapes_.push_back(ShapeOf(r.bits));
  });
  Shape shape = ShapeOf(bits);
  // The two best, a common character ahead when nearly as like.
  double best = -1, second = -1, best_raw = 0, second_raw = 0;
  size_t best_i = 0, second_i = 0;
  for (size_t i = 0; i < refs_.size(); ++i) {
    double raw = Likeness(shape, shapes_[i], width_px_);
    double score = raw + (refs_[i].common ? kCommonBonus : 0);
    if (score > best) {
      second = best, second_i = best_i, second_raw = best_raw;
      best = score, best_i = i, best_raw = raw;
    } else if (score > second) {
      second = score, second_i = i, second_raw = raw;
    }
  }
  if (best < 0) return m;
  m.likeness = std::min(best_raw, 0.999);  // only a match of the very bitmap is 1
  if (m.likeness >= threshold) m.c = refs_[best_i].c;
  m.runner_up = m.c ? (second >= 0 ? refs_[second_i].c : 0) : refs_[best_i].c;
  m.runner_likeness = m.c ? (second >= 0 ? second_raw : 0) : m.likeness;
  m.confidence = m.c ? ConfidenceOf(m.likeness, second >= 0 ? best - second : 1) : 0;
  return m;
}

}  // namespace recovery
