// recover.h — the text of a document back out of its bitmaps: every cell
// and glyph the text uses is recognised among the bitmaps a font draws (the
// same rasterising code makedoc draws with), exactly for documents makedoc
// made, else by the nearest bitmap above a threshold. Host side only.
#pragma once
#include <string>
#include <vector>

#include "docfile/docfile.h"
#include "recovery/bitmap_match.h"
#include "recovery/font_references.h"

namespace recovery {

constexpr char32_t kReplacement = 0xFFFD;
// A character read with less confidence is marked as a guess.
constexpr double kMarkBelow = 0.5;
inline bool Marked(const Match& m) { return !m.exact && m.c && m.confidence < kMarkBelow; }

// What one cell or glyph of a document reads as: the library's answer for
// each glyph code (docweb maps codes to characters with it). A cell the
// text does not use has `used` false; every glyph counts as used.
struct Reading {
  Match match;  // c 0: nothing reached the threshold
  bool used = false;
  size_t line = 0, column = 0;  // where the text first uses it, 1-based; 0: never
  // Characters drawn exactly alike, in order of preference; two or more:
  // a tie decided by preference, or by the order of a document's glyphs.
  std::vector<char32_t> twins;
};

struct BitmapReadings {
  std::vector<Reading> cells;   // by byte value, 256
  std::vector<Reading> glyphs;  // by glyph index, every glyph of the payload
};

// A bitmap of the document that matched no reference exactly, or that
// several characters draw alike.
struct Doubt {
  bool wide = false;
  unsigned id = 0;              // the byte value of a cell, the index of a glyph
  size_t line = 0, column = 0;  // where the text first uses it, 1-based
  Match match;
  std::vector<char32_t> twins;  // a tie: the characters drawn alike
};

struct Recovered {
  std::vector<std::u32string> lines;
  std::u32string trailing;  // behind the last line end
  size_t characters = 0;    // every character recovered, tabs and U+FFFD included
  size_t replaced = 0;      // U+FFFD: no bitmap above the threshold, or no glyph
  size_t approximate = 0;   // characters from a bitmap matched only approximately
  size_t boxes = 0;         // U+FFFD from the box makedoc draws for a character no font has
  size_t marked = 0;        // characters read with a confidence below kMarkBelow
  std::vector<Doubt> doubts;
  std::vector<Doubt> ties;  // bitmaps several characters draw exactly alike
};

struct Recogniser {
  FontReferences* fonts;  // a font is opened only when the document needs it
  double threshold;
};

// Every cell the text uses and every glyph, recognised. Of characters drawn
// exactly alike the preferred one wins; where several bitmaps of one
// document are alike, makedoc numbered their characters in code point
// order, and they are given back in that order.
BitmapReadings ReadBitmaps(const docfile::Document& doc, const Recogniser& recogniser);

// The text of `doc` as its viewer reads it, character by character.
Recovered RecoverText(const docfile::Document& doc, const Recogniser& recogniser);

}  // namespace recovery
