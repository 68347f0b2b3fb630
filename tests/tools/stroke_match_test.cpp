// stroke_match_test.cpp — the comparison of glyphs drawn by other fonts:
// the stroke directions see one character alike whatever its stroke weight
// and place in the cell, and tell it from a character of other strokes;
// the discriminant learnt from a few designs finds the character of a
// design it was not shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recovery/discriminant.h"
#include "recovery/stroke_directions.h"

namespace {

using recovery::Bits;
using recovery::DirectionLikeness;
using recovery::DirectionsOf;

// A bitmap from up to 15 rows of up to 16 characters, '#' inked, moved
// `dx` pixels right and `dy` down.
Bits Drawn(const std::vector<std::string>& rows, int dx = 0, int dy = 0) {
  Bits b;
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      int px = (int)x + dx, py = (int)y + dy;
      if (rows[y][x] == '#' && px >= 0 && px < 16 && py >= 0 && py < recovery::kRows)
        b.w[py / 4] |= 1ull << (16 * (py % 4) + 15 - px);
    }
  return b;
}

// 十 with strokes one pixel wide, two wide, and 土 (a second, longer bar)
const std::vector<std::string> kCrossThin = {"      #     ", "      #     ", "      #     ",
                                             "############", "      #     ", "      #     ",
                                             "      #     ", "      #     ", "      #     "};
const std::vector<std::string> kCrossBold = {
    "     ##     ", "     ##     ", "     ##     ", "############", "############",
    "     ##     ", "     ##     ", "     ##     ", "     ##     ", "     ##     "};
const std::vector<std::string> kEarth = {"      #     ", "      #     ", "      #     ",
                                         "  ########  ", "      #     ", "      #     ",
                                         "      #     ", "      #     ", "############"};
// 口
const std::vector<std::string> kMouth = {"##########", "#        #", "#        #", "#        #",
                                         "#        #", "#        #", "##########"};

TEST(StrokeDirections, OneCharacterAlikeAcrossWeightAndPlace) {
  struct Case {
    const char* what;
    Bits a, b;
    float least, most;
  } cases[] = {
      {"moved in the cell", Drawn(kCrossThin), Drawn(kCrossThin, 3, 4), 0.999f, 1.01f},
      {"against the right and bottom edges", Drawn(kCrossThin), Drawn(kCrossThin, 4, 6), 0.999f,
       1.01f},
      {"thin and bold", Drawn(kCrossThin), Drawn(kCrossBold, 1, 0), 0.8f, 1.0f},
      {"another character", Drawn(kCrossThin), Drawn(kMouth), -1.0f, 0.3f},
  };
  for (const Case& c : cases) {
    float like = DirectionLikeness(DirectionsOf(c.a), DirectionsOf(c.b));
    EXPECT_GE(like, c.least) << c.what;
    EXPECT_LE(like, c.most) << c.what;
  }
  // the bold cross is nearer the thin one than 土 drawn thin is
  EXPECT_GT(DirectionLikeness(DirectionsOf(Drawn(kCrossThin)), DirectionsOf(Drawn(kCrossBold))),
            DirectionLikeness(DirectionsOf(Drawn(kCrossThin)), DirectionsOf(Drawn(kEarth))));
  for (float v : DirectionsOf(Bits{})) EXPECT_EQ(v, 0.0f);
}

TEST(Discriminant, FindsTheCharacterOfADesignItWasNotShown) {
  // two designs of each of three characters; the third, unseen design of
  // 十 is a bold one moved in the cell
  std::vector<char32_t> chars = {U'十', U'十', U'土', U'土', U'口', U'口'};
  std::vector<recovery::Directions> drawings = {
      DirectionsOf(Drawn(kCrossThin)), DirectionsOf(Drawn(kCrossBold)),
      DirectionsOf(Drawn(kEarth)),     DirectionsOf(Drawn(kEarth, 2, 3)),
      DirectionsOf(Drawn(kMouth)),     DirectionsOf(Drawn(kMouth, 3, 2))};
  recovery::Discriminant d = recovery::LearnDiscriminant(chars, drawings.data());
  ASSERT_EQ(d.dims, 2);  // three characters apart: two figures
  std::vector<float> unseen(d.dims);
  recovery::Project(d, DirectionsOf(Drawn(kCrossBold, 3, 2)), unseen.data());
  size_t nearest = 0;
  for (size_t c = 1; c < d.chars.size(); ++c)
    if (recovery::DistanceFromMean(d, unseen.data(), c) <
        recovery::DistanceFromMean(d, unseen.data(), nearest))
      nearest = c;
  EXPECT_EQ(d.chars[nearest], U'十');
  // one character teaches nothing
  EXPECT_EQ(recovery::LearnDiscriminant({U'十', U'十'}, drawings.data()).dims, 0);
  // each character drawn once (a single bitmap font): still the nearest mean
  std::vector<recovery::Directions> each = {drawings[0], drawings[2], drawings[4]};
  recovery::Discriminant once = recovery::LearnDiscriminant({U'十', U'土', U'口'}, each.data());
  ASSERT_EQ(once.dims, 2);
  std::vector<float> thin(once.dims);
  recovery::Project(once, DirectionsOf(Drawn(kCrossThin, 2, 1)), thin.data());
  EXPECT_LT(recovery::DistanceFromMean(once, thin.data(), 0), 1e-3f);
  EXPECT_GT(recovery::DistanceFromMean(once, thin.data(), 1), 0.1f);
}

}  // namespace
