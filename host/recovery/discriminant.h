// discriminant.h — what the references teach about telling characters
// apart: of the stroke directions, the combinations that differ between
// characters much more than between the designs and sizes of one character
// (Fisher's linear discriminant), and each character's mean drawing in
// them. A glyph of a font none of the references is lies nearest its own
// character's mean there far more often than its drawing lies nearest one
// of that character's drawings. Host side only.
#pragma once
#include <string>
#include <vector>

#include "recovery/stroke_directions.h"

namespace recovery {

constexpr int kDiscriminantDims = 160;
// Changes whenever what is learnt from the same references changes (the
// descriptions or the learning).
constexpr const char* kDiscriminantVersion = "doctext discriminant 1";

struct Discriminant {
  int dims = 0;                 // 0: nothing learnt (no references)
  std::vector<float> axes;      // kDirectionDims x dims, row by row
  std::vector<char32_t> chars;  // the characters, in the order of `means`
  std::vector<float> means;     // per character its mean drawing, dims figures
};

// From the references' characters and descriptions (`chars[i]` drawn as
// `drawings[i]`), several drawings a character.
Discriminant LearnDiscriminant(const std::vector<char32_t>& chars, const Directions* drawings);

// The discriminant as bytes, and back (false for bytes that are not one).
std::string EncodeDiscriminant(const Discriminant& d);
bool DecodeDiscriminant(const std::string& bytes, Discriminant* d);

// A description in the discriminant's terms: `out` holds dims figures.
void Project(const Discriminant& d, const Directions& v, float* out);

// The squared distance of a projected glyph from character c's mean, in
// units in which one character's drawings spread by about 1 along each axis:
// about `dims` for a drawing of that character.
float DistanceFromMean(const Discriminant& d, const float* projected, size_t c);

}  // namespace recovery
