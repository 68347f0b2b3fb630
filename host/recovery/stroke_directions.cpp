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

bool Pixel(const Bits& b, int x, int y) {
  if (x < 0 || x >= 16 || y < 0 || y >= kRows) return false;
  return (b.w[y / 4] >> (16 * (y % 4) + 15 - x)) & 1;
}

// The weight of image pixel p in zone z along one axis.
struct ZoneWeights {
  float w[kZones][kSide];
  int from[kZones], to[kZones];
  ZoneWeights() {
    for (int z = 0; z < kZones; ++z) {
      float centre = z * kZonePx + kZonePx / 2.0f;
      from[z] = std::max(0, (int)centre - kReach), to[z] = std::min(kSide, (int)centre + kReach);
      for (int p = 0; p < kSide; ++p) {
        float d = p + 0.5f - centre;
        w[z][p] = std::exp(-d * d / (2 * kZoneSpread * kZoneSpread));
      }
    }
  }
};

// The bitmap's ink box, scaled keeping its proportions into the image.
void Normalised(const Bits& b, float (*img)[kSide]) {
  int x0 = 16, y0 = kRows, x1 = -1, y1 = -1;
  for (int y = 0; y < kRows; ++y)
    for (int x = 0; x < 16; ++x)
      if (Pixel(b, x, y))
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  float side = (float)std::max(x1 + 1 - x0, y1 + 1 - y0) * kSide / (kSide - 2 * kMargin);
  float cx = (x0 + x1 + 1) / 2.0f, cy = (y0 + y1 + 1) / 2.0f;
  int at_x[kSide], at_y[kSide];
  float fx[kSide], fy[kSide];
  for (int p = 0; p < kSide; ++p) {
    float s = ((p + 0.5f) / kSide - 0.5f) * side - 0.5f;  // from pixel centres
    at_x[p] = (int)std::floor(cx + s), fx[p] = cx + s - (float)at_x[p];
    at_y[p] = (int)std::floor(cy + s), fy[p] = cy + s - (float)at_y[p];
  }
  for (int v = 0; v < kSide; ++v)
    for (int u = 0; u < kSide; ++u) {
      int x = at_x[u], y = at_y[v];
      float top = Pixel(b, x, y) * (1 - fx[u]) + Pixel(b, x + 1, y) * fx[u];
      float bottom = Pixel(b, x, y + 1) * (1 - fx[u]) + Pixel(b, x + 1, y + 1) * fx[u];
      img[v][u] = top * (1 - fy[v]) + bottom * fy[v];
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
      for (int zx = 0; zx < kZones; ++zx) {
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

float DirectionLikeness(const Directions& a, const Directions& b) {
  float dot = 0;
  for (int i = 0; i < kDirectionDims; ++i) dot += a[i] * b[i];
  return dot;
}

}  // namespace recovery
