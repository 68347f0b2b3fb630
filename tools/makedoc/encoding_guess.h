// encoding_guess.h — which Chinese encoding a file is in, when the one it
// was read in gives nonsense: each candidate that decodes the file cleanly is
// scored by the share of its characters that are common ones in that
// encoding (GB2312's first level for GB18030, Big5's common set for Big5),
// which a text in the right encoding has and one in the wrong one lacks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "makedoc/byte_view.h"

namespace makedoc {

// The candidates among GB18030 and BIG5 that decode `bytes` cleanly, the
// most plausible first.
std::vector<std::string> CleanChineseEncodings(ByteView bytes);

// For a text in a Chinese double-byte encoding whose characters fall in the
// private use area (what a Big5 file read as GB18030 gives): "; the encoding
// is probably wrong: ..." naming the one that reads the file instead, or ""
// when none does better.
std::string PrivateUseHint(ByteView bytes, const std::string& encoding);

// Whether a character lies in a private use area (no font draws those).
// Inline: asked of every character of the text.
inline bool IsPrivateUse(char32_t c) {
  return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0x10FFFF);
}

}  // namespace makedoc
