// bitmap_match.h — recognising a cell or glyph bitmap among the bitmaps a
// font draws: an exact match, else the nearest by pixel distance once both
// are brought to one size. Host side only.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace recovery {

constexpr int kRows = 15;

// A bitmap of up to 16 x 15 pixels: row r is bits 16r to 16r+15 of the
// words, bit 15 of a row its leftmost pixel.
struct Bits {
  std::array<uint64_t, 4> w{};
  bool operator==(const Bits& o) const { return w == o.w; }
};
// From rows of `row_bytes` (1 or 2) bytes each, bit 7 leftmost.
Bits BitsOf(const uint8_t* rows, int row_bytes);

struct Reference {
  char32_t c;
  Bits bits;
  bool common;  // a character texts often hold: preferred when nearly as like
};

// What a bitmap is read as. The likeness says how alike the bitmaps are;
// the confidence how sure the reading is: 1 for the very bitmap, else the
// likeness less for a runner-up close behind (a near tie is a guess,
// however alike both are).
struct Match {
  char32_t c = 0;          // 0: nothing reaches the threshold
  double likeness = 0;     // 0 to 1; 1 for an exact match
  double confidence = 0;   // 0 to 1; 1 for an exact match
  char32_t runner_up = 0;  // the next best character (the best one when c is 0)
  double runner_likeness = 0;
  bool exact = false;
};

// The confidence of a reading of `likeness` that is `margin` ahead of the
// runner-up (likeness and commonness weighed).
double ConfidenceOf(double likeness, double margin);

// A bitmap brought to the common size, for the distance: the ink's box
// scaled into a 16 x 16 grid of grey levels, softened, of mean 0 and
// length 1.
struct Shape {
  bool blank = true;
  std::array<float, 256> grey{};
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // the ink's box, in pixels
};
Shape ShapeOf(const Bits& b);
// 1 for the same shape at the same place, falling towards 0. `width_px`:
// the cell's, 8 or 16.
double Likeness(const Shape& a, const Shape& b, int width_px);

// Where a font's glyphs lie in the cell: the median of each edge of their
// ink boxes, which for a font of ideographs is its em as drawn. Fonts of
// other sizes place a character alike relative to it (a full stop at the
// foot of the em, a comma in its corner).
struct Em {
  float x0 = 0, y0 = 0, x1 = 16, y1 = kRows;
};

// A bitmap's ink box, in pixels of its cell.
struct Box {
  bool blank = true;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
Box BoxOf(const Bits& b);
Em EmOf(const std::vector<Box>& boxes);

// What a box placed otherwise in its em than another costs a likeness:
// the differences of the four edges, each measured in its em, weighed by
// `place_weight` (an em's breadth of each edge), and the more the smaller
// `a` is (punctuation is told by where it sits). 0 when either is blank.
double PlaceInEm(const Box& a, const Em& in_a, const Box& b, const Em& in_b, double place_weight);

class Matcher {
 public:
  // `refs` in order of preference: of several characters drawn alike, the
  // first wins. `width_px`: 8 for cells, 16 for glyphs.
  Matcher(std::vector<Reference> refs, int width_px);
  ~Matcher();
  // The best match; c stays 0 when the best likeness is below threshold.
  Match Best(const Bits& bits, double threshold) const;
  // Every character drawn exactly as `bits`, in order of preference.
  std::vector<char32_t> Twins(const Bits& bits) const;

 private:
  struct Hash {
    size_t operator()(const Bits& b) const;
  };
  std::vector<Reference> refs_;
  int width_px_;
  std::unordered_map<Bits, std::vector<size_t>, Hash> exact_;
  // Made at the first bitmap without an exact match, once for all threads.
  mutable std::vector<Shape> shapes_;
  mutable std::once_flag shapes_made_;
};

}  // namespace recovery
