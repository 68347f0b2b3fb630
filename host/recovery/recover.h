// recover.h — the text of a document back out of its bitmaps: every cell
// and glyph the text uses is recognised among the bitmaps a font draws (the
// same rasterising code makedoc draws with), exactly for documents makedoc
// made, else by the nearest bitmap above a threshold. Host side only.
#pragma once
#include <string>
#include <vector>

#include "docfile/docfile.h"
#include "recovery/bitmap_match.h"

namespace recovery {

constexpr char32_t kReplacement = 0xFFFD;

// A bitmap of the document that matched no reference exactly.
struct Doubt {
  bool wide = false;
  unsigned id = 0;  // the byte value of a cell, the index of a glyph
  size_t line = 0, column = 0;  // where the text first uses it, 1-based
  Match match;
};

struct Recovered {
  std::vector<std::u32string> lines;
  std::u32string trailing;  // behind the last line end
  size_t characters = 0;    // every character recovered, tabs and U+FFFD included
  size_t replaced = 0;      // U+FFFD: no bitmap above the threshold, or no glyph
  size_t approximate = 0;   // characters from a bitmap matched only approximately
  std::vector<Doubt> doubts;
};

struct Recogniser {
  const Matcher* narrow;
  const Matcher* wide;
  double threshold;
};

// The text of `doc` as its viewer reads it, character by character.
Recovered RecoverText(const docfile::Document& doc, const Recogniser& recogniser);

}  // namespace recovery
