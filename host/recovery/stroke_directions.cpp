// stroke_directions.cpp — the ink's box brought to a 32 x 32 grey image
// (bilinear, a margin of 2 pixels so that the outer edges count), its
// gradient by Sobel's operator, each gradient split between the two of
// eight directions 45 degrees apart it lies between (the nearer axis and
// the diagonal: no angle is computed), and summed into 8 x 8 zones with
// Gaussian weights. Cost: about 1,000 pixels a bitmap, and 16 products for
// each pixel on an edge.
#include "recovery/stroke_directions.h"

#include <algorithm>
#include <cmath>

namespace recovery {
namespace {

constexpr int kSide = 32;            // the normalised image
constexpr float kMargin = 2;         // pixels of it outside the ink's box
constexpr float kZoneSpread = 2.2f;  // the Gaussian's deviation, in pixels of the image
constexpr int kReach = 7;            // pixels either side of a zone's centre that count
constexpr int kZonePx = kSide / kZones;

// The weight of image pixel p in zone z along one axis.
struct ZoneWeights {
  float w[kZones][kSide];
  int from[kZones], to[kZones];
  int first_zone[kSide], last_zone[kSide];  // the zones pixel p counts in
  ZoneWeights() {
    for (int p = 0; p < kSide; ++p) first_zone[p] = kZones, last_zone[p] = -1;
    for (int z = 0; z < kZones; ++z) {
      float centre = z * kZonePx + kZonePx / 2.0f;
      from[z] = std::max(0, (int)centre - kReach), to[z] = std::min(kSide, (int)centre + kReach);
      for (int p = 0; p < kSide; ++p) {
        float d = p + 0.5f - centre;
        w[z][p] = std::exp(-d * d / (2 * kZoneSpread * kZoneSpread));
      }
      for (int p = from[z]; p < to[z]; ++p)
        first_zone[p] = std::min(first_zone[p], z), last_zone[p] = std::max(last_zone[p], z);
    }
  }
};

// The bitmap's ink box, scaled keeping its proportions into the image:
// each pixel row interpolated along the image's columns first, then the
// image's rows between those.
void Normalised(const Bits& b, float (*img)[kSide]) {
  Box box = BoxOf(b);
  float side = std::max(box.x1 - box.x0, box.y1 - box.y0) * kSide / (kSide - 2 * kMargin);
  float cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
  float pixels[kRows + 2][16 + 3] = {};  // a border of blank pixels
  for (int y = 0; y < kRows; ++y) {
    uint16_t row = (uint16_t)(b.w[y / 4] >> (16 * (y % 4)));
    for (int x = 0; row && x < 16; ++x) pixels[y + 1][x + 1] = (float)((row >> (15 - x)) & 1);
  }
  int at_x[kSide], at_y[kSide];
  float fx[kSide], fy[kSide];
  for (int p = 0; p < kSide; ++p) {
    float s = ((p + 0.5f) / kSide - 0.5f) * side - 0.5f;  // from pixel centres
    float x = std::min(std::max(cx + s, -1.0f), 16.0f),
          y = std::min(std::max(cy + s, -1.0f), (float)kRows);
    at_x[p] = (int)std::floor(x), fx[p] = x - (float)at_x[p];
    at_y[p] = (int)std::floor(y), fy[p] = y - (float)at_y[p];
  }
  float across[kRows + 2][kSide];
  for (int y = 0; y < kRows + 2; ++y)
    for (int u = 0; u < kSide; ++u) {
      const float* p = &pixels[y][at_x[u] + 1];
      across[y][u] = p[0] + (p[1] - p[0]) * fx[u];
    }
  for (int v = 0; v < kSide; ++v) {
    const float *top = across[at_y[v] + 1], *bottom = across[std::min(at_y[v] + 2, kRows + 1)];
    for (int u = 0; u < kSide; ++u) img[v][u] = top[u] + (bottom[u] - top[u]) * fy[v];
  }
}

}  // namespace

Directions DirectionsOf(const Bits& b) {
  static const ZoneWeights zw;
  Directions out{};
  if (b == Bits{}) return out;
  float img[kSide + 2][kSide + 2] = {};  // a border of 0 for the operator
  float inner[kSide][kSide];
  Normalised(b, inner);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) img[y + 1][x + 1] = inner[y][x];
  // rows[d][y][zx]: image row y's edges of direction d, weighed into zone column zx
  static thread_local float rows[kDirections][kSide][kZones];
  std::fill(&rows[0][0][0], &rows[0][0][0] + kDirections * kSide * kZones, 0.0f);
  for (int y = 1; y <= kSide; ++y)
    for (int x = 1; x <= kSide; ++x) {
      float gx = img[y - 1][x + 1] + 2 * img[y][x + 1] + img[y + 1][x + 1] - img[y - 1][x - 1] -
                 2 * img[y][x - 1] - img[y + 1][x - 1];
      float gy = img[y + 1][x - 1] + 2 * img[y + 1][x] + img[y + 1][x + 1] - img[y - 1][x - 1] -
                 2 * img[y - 1][x] - img[y - 1][x + 1];
      float ax = std::fabs(gx), ay = std::fabs(gy);
      if (ax + ay < 1e-6f) continue;
      // the gradient as a sum of its nearer axis and the diagonal beside it
      int axis = ax >= ay ? (gx > 0 ? 0 : 4) : (gy > 0 ? 2 : 6);
      int diagonal = gx > 0 ? (gy > 0 ? 1 : 7) : (gy > 0 ? 3 : 5);
      float on_axis = std::max(ax, ay) - std::min(ax, ay),
            on_diagonal = std::min(ax, ay) * 1.41421356f;
      for (int zx = zw.first_zone[x - 1]; zx <= zw.last_zone[x - 1]; ++zx) {
        float w = zw.w[zx][x - 1];
        rows[axis][y - 1][zx] += on_axis * w;
        rows[diagonal][y - 1][zx] += on_diagonal * w;
      }
    }
  for (int d = 0; d < kDirections; ++d)
    for (int zy = 0; zy < kZones; ++zy)
      for (int zx = 0; zx < kZones; ++zx) {
        float sum = 0;
        for (int y = zw.from[zy]; y < zw.to[zy]; ++y) sum += zw.w[zy][y] * rows[d][y][zx];
        out[(d * kZones + zy) * kZones + zx] = std::sqrt(sum);
      }
  float mean = 0, norm = 0;
  for (float v : out) mean += v;
  mean /= (float)out.size();
  for (float& v : out) v -= mean, norm += v * v;
  norm = std::sqrt(norm);
  for (float& v : out) v = norm > 0 ? v / norm : 0;
  return out;
}

float DotOf(const float* a, const float* b, int n) {
  // eight sums side by side, which the compiler keeps in one vector register
  float lanes[8] = {};
  for (int i = 0; i < n; i += 8)
    for (int j = 0; j < 8; ++j) lanes[j] += a[i + j] * b[i + j];
  return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) +
         ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

float DirectionLikeness(const Directions& a, const Directions& b) {
  return DotOf(a.data(), b.data(), kDirectionDims);
}

}  // namespace recovery
