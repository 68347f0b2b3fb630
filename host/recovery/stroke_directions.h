// stroke_directions.h — a bitmap described by the directions of its
// strokes' edges, zone by zone, for telling characters apart across font
// designs: two fonts draw a stroke thicker or thinner, a little longer or
// further, but in the same direction and about the same part of the em,
// which grey levels compared pixel by pixel do not see. Host side only.
#pragma once
#include <array>
#include <cstdint>

#include "recovery/bitmap_match.h"

namespace recovery {

constexpr int kDirections = 8;  // of the edges' gradient, 45 degrees apart
constexpr int kZones = 8;       // zones a side, over the ink's box
constexpr int kDirectionDims = kDirections * kZones * kZones;

// Per direction and zone how much edge runs that way there, softened
// across zones, square-rooted (so that a long stroke does not outweigh the
// rest), of mean 0 and length 1. All 0 for a blank bitmap.
using Directions = std::array<float, kDirectionDims>;
Directions DirectionsOf(const Bits& b);

// The product of two vectors of n figures, n a multiple of 8.
float DotOf(const float* a, const float* b, int n);

// The two descriptions' product: 1 for the same, about 0 for unrelated.
float DirectionLikeness(const Directions& a, const Directions& b);

}  // namespace recovery
