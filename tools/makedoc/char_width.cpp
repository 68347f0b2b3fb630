// char_width.cpp — character widths by source bytes or East Asian Width.
// A double-byte text was laid out by its author for a screen on which every
// two-byte character takes two columns, whatever Unicode says of it: box
// drawing, “quotes”, ①, ○ and the like are wide there. The byte count of
// each distinct character is found once, by encoding it back through iconv.
#include "makedoc/char_width.h"

#include <iconv.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cctype>

#include "makedoc/diagnostics.h"
#include "unicode/east_asian_width.h"

namespace makedoc {
namespace {

using unicode::IsDoubleWidth;

std::string Squeezed(const std::string& name) {
  std::string out;
  for (char ch : name) {
    if (ch == '-' || ch == '_') continue;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
  }
  return out;
}

int ByEastAsianWidth(char32_t c, AmbiguousWidth ambiguous) {
  if (IsDoubleWidth(c)) return 2;
  return IsEastAsianAmbiguous(c) && ambiguous == AmbiguousWidth::kWide ? 2 : 1;
}

}  // namespace

bool IsEastAsianAmbiguous(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH) == U_EA_AMBIGUOUS;
}

bool WidthsByEastAsianWidth(const std::string& encoding) {
  std::string n = Squeezed(encoding);
  for (const char* prefix : {"UTF", "UCS", "UNICODE", "WCHAR", "ISO2022", "CSISO2022", "HZ"}) {
    if (n.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

struct CharWidths::Encoder {
  iconv_t cd;
  ~Encoder() { iconv_close(cd); }
  // The bytes c takes in the encoding, or 0 when it has none.
  size_t BytesOf(char32_t c) {
    unsigned char in[4] = {static_cast<unsigned char>(c), static_cast<unsigned char>(c >> 8),
                           static_cast<unsigned char>(c >> 16),
                           static_cast<unsigned char>(c >> 24)};
    char out[16];
    char* inp = reinterpret_cast<char*>(in);
    char* outp = out;
    size_t in_left = sizeof in, out_left = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &in_left, &outp, &out_left) == static_cast<size_t>(-1)) return 0;
    return sizeof out - out_left;
  }
};

CharWidths::CharWidths() = default;

CharWidths::CharWidths(const std::string& encoding, AmbiguousWidth ambiguous)
    : ambiguous_(ambiguous) {
  if (WidthsByEastAsianWidth(encoding)) return;
  iconv_t cd = iconv_open(encoding.c_str(), "UTF-32LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw ToolError("", "unknown encoding '" + encoding + "' (iconv --list names those known)");
  }
  encoder_.reset(new Encoder{cd});
}

CharWidths::~CharWidths() = default;

const CharWidths& Utf8Widths() {
  static const CharWidths widths;
  return widths;
}
CharWidths::CharWidths(CharWidths&&) noexcept = default;
CharWidths& CharWidths::operator=(CharWidths&&) noexcept = default;

int CharWidths::Learn(char32_t c) const {
  if (c < 0x80 || c >= CodePointBytes::kCodePoints) return 1;
  known_[c] = static_cast<uint8_t>(Compute(c));
  return known_[c];
}

int CharWidths::Compute(char32_t c) const {
  if (!encoder_) return ByEastAsianWidth(c, ambiguous_);
  size_t bytes = encoder_->BytesOf(c);
  // A character the source cannot hold came from elsewhere (a converter's
  // choice on decoding): Unicode's width is the best guess for it.
  if (bytes == 0) return ByEastAsianWidth(c, ambiguous_);
  return bytes >= 2 ? 2 : 1;
}

}  // namespace makedoc
