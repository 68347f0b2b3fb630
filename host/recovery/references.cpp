// references.cpp — every character of a font drawn into its cell once, the
// way makedoc draws it, in order of preference. Of several characters drawn
// alike the text most likely held the common one: the typed punctuation and
// characters of Chinese text by frequency, then those of the legacy
// character sets, then the spaces a text uses and the main blocks
// (ideographs, kana, Hangul, fullwidth forms, Latin, box drawing) before
// radicals, compatibility and presentation forms.
#include "recovery/references.h"

#include <iconv.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include "recovery/char_frequency.h"
#include "glyphs/cell_edges.h"
#include "glyphs/missing_box.h"
#include "unicode/east_asian_width.h"

namespace recovery {
namespace {

struct Block {
  char32_t first, last;
  int rank;  // lower: preferred
};

// Blocks ranked before the rest (0) and after it (2); all else ranks 1.
constexpr Block kRanked[] = {
    {0x3000, 0x3000, -1}, {0x00A0, 0x00A0, -1},  // the spaces of Chinese and Latin text
    {0x4E00, 0x9FFF, 0},  {0x3001, 0x30FF, 0},   {0xFF01, 0xFFEF, 0},  {0xAC00, 0xD7AF, 0},
    {0x00A1, 0x024F, 0},  {0x2010, 0x2027, 0},   {0x2190, 0x21FF, 0},  {0x2500, 0x25FF, 0},
    {0x0370, 0x04FF, 0},  {0x2200, 0x22FF, 0},   {0x2030, 0x206F, 0},  {0x2E80, 0x2FDF, 2},   {0xF900, 0xFAFF, 2},  {0xFE30, 0xFE4F, 2},
    {0x3200, 0x33FF, 2},  {0x1100, 0x11FF, 2},   {0x3130, 0x318F, 2},  {0x20000, 0x3FFFF, 2},
};

int RankOf(char32_t c) {
  for (const Block& b : kRanked)
    if (c >= b.first && c <= b.last) return b.rank;
  return 1;
}

// Whether iconv can write c in `encoding`.
class Charset {
 public:
  explicit Charset(const char* encoding) : cd_(iconv_open(encoding, "UTF-32LE")) {}
  ~Charset() {
    if (cd_ != (iconv_t)-1) iconv_close(cd_);
  }
  bool Holds(char32_t c) const {
    if (cd_ == (iconv_t)-1) return false;
    char in[4] = {(char)(c & 0xFF), (char)((c >> 8) & 0xFF), (char)((c >> 16) & 0xFF), 0};
    char out[16];
    char *from = in, *to = out;
    size_t in_left = 4, out_left = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    return iconv(cd_, &from, &in_left, &to, &out_left) != (size_t)-1;
  }

 private:
  iconv_t cd_;
};

// The two national character sets Chinese texts are mostly written in,
// one converter each a thread (a converter keeps state while it converts).
struct NationalSets {
  Charset gb{"GB2312"}, big5{"BIG5"};
};
const NationalSets& Sets() {
  thread_local const NationalSets sets;
  return sets;
}

bool IsIdeograph(char32_t c) { return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF); }

// Ideographs and symbols of the two national character sets; single-width
// characters of the main blocks.
bool Common(char32_t c, bool wide) {
  if (wide) return Sets().gb.Holds(c) || Sets().big5.Holds(c);
  return RankOf(c) <= 0;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// How often texts hold c, for the order among characters drawn alike: the
// typed punctuation and common characters of Chinese text by their rank,
// then those more legacy character sets hold (what old texts could write),
// then the ranked blocks, the double-width characters first in the wide font.
struct Preference {
  int listed, rank, sets, block;
  char32_t c;
  bool operator<(const Preference& o) const {
    return std::tie(listed, rank, sets, block, c) < std::tie(o.listed, o.rank, o.sets, o.block, o.c);
  }
};

Preference PreferenceOf(char32_t c, bool wide) {
  static const Charset sets[] = {Charset("GB2312"), Charset("BIG5"), Charset("CP1252"),
                                 Charset("SHIFT_JIS"), Charset("EUC-KR")};
  int rank = FrequencyRank(c);
  int held = 0;
  for (const Charset& s : sets) held += s.Holds(c);
  int block = RankOf(c) + (wide && !unicode::IsDoubleWidth(c) ? 10 : 0);
  return Preference{rank < 0, rank, -held, block, c};
}

std::vector<Reference> Draw(const glyphs::CellFont& font, bool wide) {
  std::vector<Preference> order;
  for (char32_t c : font.Characters()) {
    if (IsControl(c) || (c >= 0x20 && c < 0x7F)) continue;  // ASCII keeps its own byte
    // makedoc puts no double-width character into a single-width cell
    if (!wide && unicode::IsDoubleWidth(c)) continue;
    order.push_back(PreferenceOf(c, wide));
  }
  std::sort(order.begin(), order.end());
  std::vector<Reference> refs;
  std::vector<uint8_t> rows;
  int row_bytes = wide ? 2 : 1;
  for (const Preference& p : order) {
    char32_t c = p.c;
    if (!refs.empty() && refs.back().c == c) continue;
    if (font.Render(c, &rows) != glyphs::RenderStatus::kOk) continue;  // wider than the cell
    if (wide) glyphs::JoinCellEdges(c, 16, &rows);
    refs.push_back(Reference{c, BitsOf(rows.data(), row_bytes), Common(c, wide)});
  }
  return refs;
}

// The box makedoc draws for a character no font has, last of all: a
// character a font draws so is that character.
void AddMissingBox(int row_bytes, std::vector<Reference>* refs) {
  std::vector<uint8_t> box = glyphs::MissingBox(row_bytes);
  refs->push_back(Reference{kMissingBoxChar, BitsOf(box.data(), row_bytes), false});
}

}  // namespace

std::vector<Reference> StandInReferences(const glyphs::CellFont& stand_in,
                                         const glyphs::CellFont& own) {
  std::vector<Reference> refs;
  std::vector<uint8_t> rows;
  for (char32_t c : stand_in.Characters()) {
    if (IsControl(c) || c < 0x7F || !unicode::IsDoubleWidth(c)) continue;
    if (own.Render(c, &rows) != glyphs::RenderStatus::kMissing) continue;
    if (stand_in.Render(c, &rows) != glyphs::RenderStatus::kOk) continue;
    glyphs::JoinCellEdges(c, 16, &rows);
    refs.push_back(Reference{c, BitsOf(rows.data(), 2), Common(c, true)});
  }
  return refs;
}

Script ScriptOf(char32_t c) {
  bool in_gb = Sets().gb.Holds(c), in_big5 = Sets().big5.Holds(c);
  return in_gb == in_big5 ? Script::kEither : in_gb ? Script::kSimplified : Script::kTraditional;
}

bool OutsideItsSet(char32_t c, Script written) {
  if (!IsIdeograph(c) || written == Script::kEither) return false;
  return !(written == Script::kSimplified ? Sets().gb : Sets().big5).Holds(c);
}

std::vector<char32_t> CandidateChars() {
  std::vector<char32_t> chars;
  for (char32_t c = 0xA1; c < 0x10000; ++c) {
    // Ideographs only from the list; symbols and punctuation of the national
    // sets, but not the radicals and forms that look like ideographs or
    // punctuation and that texts hold only by mistake.
    bool ideograph = IsIdeograph(c);
    bool look_alike = (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xFE10 && c <= 0xFE6F);
    if (FrequencyRank(c) >= 0 ||
        (!ideograph && !look_alike && unicode::IsDoubleWidth(c) && Common(c, true)))
      chars.push_back(c);
  }
  return chars;
}

std::vector<Reference> DrawChars(const glyphs::CellFont& font,
                                 const std::vector<char32_t>& chars) {
  std::vector<Reference> refs;
  std::vector<uint8_t> rows;
  for (char32_t c : chars) {
    if (font.Render(c, &rows) != glyphs::RenderStatus::kOk) continue;
    glyphs::JoinCellEdges(c, 16, &rows);
    refs.push_back(Reference{c, BitsOf(rows.data(), 2), true});
  }
  return refs;
}

std::vector<Reference> NarrowReferences(const glyphs::CellFont& font) {
  std::vector<Reference> refs = Draw(font, false);
  AddMissingBox(1, &refs);
  return refs;
}

std::vector<Reference> WideReferences(const glyphs::CellFont& font) {
  std::vector<Reference> refs = Draw(font, true);
  AddMissingBox(2, &refs);
  return refs;
}

}  // namespace recovery
