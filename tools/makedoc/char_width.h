// char_width.h — how many columns each character of a document takes, as
// its source has it: in a double-byte encoding by the bytes the character
// takes there, in a Unicode encoding by its East Asian Width.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "makedoc/code_point_table.h"

namespace makedoc {

// East Asian Width A (ambiguous) characters in a Unicode input: one column,
// as Western text has them, or two, as CJK editors and GBK or Big5 have them.
enum class AmbiguousWidth { kNarrow, kWide };

class CharWidths {
 public:
  // UTF-8 with ambiguous characters narrow.
  CharWidths();
  // Throws ToolError for an encoding iconv does not know.
  CharWidths(const std::string& encoding, AmbiguousWidth ambiguous);
  ~CharWidths();
  CharWidths(CharWidths&&) noexcept;
  CharWidths& operator=(CharWidths&&) noexcept;

  // 1 or 2. A tab counts 1 here; NextColumn places it.
  // Cost note: asked for every character, several times; inline, a known
  // width is one look-up.
  int Of(char32_t c) const {
    if (c < 0x80) return 1;
    uint8_t known = c < CodePointBytes::kCodePoints ? known_[c] : 1;
    return known ? known : Learn(c);
  }
  bool IsWide(char32_t c) const { return Of(c) == 2; }
  // Whether widths come from the source's bytes rather than Unicode's table.
  bool BySourceBytes() const { return encoder_ != nullptr; }

 private:
  int Compute(char32_t c) const;
  int Learn(char32_t c) const;  // computes, and remembers, the width of c

  struct Encoder;
  std::unique_ptr<Encoder> encoder_;
  AmbiguousWidth ambiguous_ = AmbiguousWidth::kNarrow;
  mutable CodePointBytes known_;  // per code point: 0 not yet known, else the width
};

// East Asian Width A: one column in Western use, two in East Asian.
bool IsEastAsianAmbiguous(char32_t c);

// UTF-8 with ambiguous characters narrow, shared.
const CharWidths& Utf8Widths();

// Whether an encoding's name is one of Unicode's own (UTF-8, UTF-16, ...),
// or stateful (ISO-2022, HZ), where a character's bytes say nothing of its width.
bool WidthsByEastAsianWidth(const std::string& encoding);

}  // namespace makedoc
