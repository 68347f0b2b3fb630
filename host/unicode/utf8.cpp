// utf8.cpp — UTF-8 encoding of one character, and its name in messages.
#include "unicode/utf8.h"

#include <cstdio>

namespace unicode {

std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // The lead byte's high bits tell the length and every later byte carries six bits, lowest
    // last: U+00E9 gives 0xC3 0xA9.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::u32string DecodeUtf8(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = static_cast<unsigned char>(utf8[i]);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // The ladder above gives a continuation byte 0, just as it does ASCII; -1 keeps the two apart.
    if (b >= 0x80 && b < 0xC0) extra = -1;
    // i + extra is the index of the sequence's last byte, so a sequence that ends exactly at the
    // string's end still counts as whole.
    bool cut_short = extra > 0 && i + static_cast<size_t>(extra) >= utf8.size();
    if (extra < 0 || cut_short) {
      ++i;  // a stray continuation byte, or a sequence cut short
      continue;
    }
    // Strips the length marker from the lead byte: with extra 2 the mask is 0x0F, so 0xE4 0xB8
    // 0xAD starts as 4, grows to 0x138 and ends as 0x4E2D.
    char32_t c = b & (0x7F >> (extra ? extra + 1 : 0));
    for (int k = 1; k <= extra; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += c;
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::string DescribeChar(char32_t c) {
  // Room for "U+", the eight hex digits a 32-bit value can need, and the NUL.
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  // Control characters would disturb the message itself.
  bool printable = c >= 0x20 && c != 0x7F && (c < 0x80 || c >= 0xA0);
  return printable ? std::string(code) + " '" + EncodeUtf8(c) + "'" : std::string(code);
}

}  // namespace unicode
