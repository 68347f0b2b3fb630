// encoding_guess.cpp — scoring of candidate encodings on a whole file. Runs
// only where a conversion has already failed or gone wrong, so it may decode
// the file once per candidate.
#include "makedoc/encoding_guess.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace makedoc {
namespace {

constexpr size_t kChunkBytes = 64 * 1024;
constexpr char32_t kCodePoints = 0x110000;

// `bytes` through `cd` onto the end of `text`; false when they do not decode
// cleanly. The chunk is left unfilled: iconv writes what is read of it.
bool DecodeWith(iconv_t cd, ByteView bytes, std::u32string* text) {
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  size_t in_left = bytes.size();
  char chunk[kChunkBytes];
  bool clean = true;
  while (in_left > 0 && clean) {
    char* out = chunk;
    size_t out_left = sizeof chunk;
    clean = iconv(cd, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1) || errno == E2BIG;
    for (const char* p = chunk; p + 4 <= out; p += 4) {
      auto b = reinterpret_cast<const unsigned char*>(p);
      text->push_back(static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                            (static_cast<uint32_t>(b[3]) << 24)));
    }
  }
  return clean;
}

// The whole of `bytes` in `encoding`; false when it does not decode cleanly.
bool DecodeClean(ByteView bytes, const char* encoding, std::u32string* text) {
  iconv_t cd = iconv_open("UTF-32LE", encoding);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  bool clean = DecodeWith(cd, bytes, text);
  iconv_close(cd);
  return clean;
}

struct Candidate {
  const char* encoding;
  int lead_first, lead_last;  // the encoding's common characters: these leads
  int trail_last_of_last;     // ... and on the last lead only trails up to this
};

// GB2312's first level (the 3755 most used hanzi, B0A1-D7F9) and Big5's
// common characters (5401 of them, A440-C67E).
constexpr Candidate kCandidates[] = {{"GB18030", 0xB0, 0xD7, 0xF9}, {"BIG5", 0xA4, 0xC6, 0x7E}};
constexpr size_t kCandidateCount = sizeof kCandidates / sizeof kCandidates[0];

// The code points of `c`'s common characters, each pair decoded alone
// through one converter (reset between pairs: a pair that fails leaves no
// state behind).
std::vector<bool> MakeCommonSet(const Candidate& c) {
  std::vector<bool> common(kCodePoints, false);
  iconv_t cd = iconv_open("UTF-32LE", c.encoding);
  if (cd == reinterpret_cast<iconv_t>(-1)) return common;
  for (int lead = c.lead_first; lead <= c.lead_last; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (lead == c.lead_last && trail > c.trail_last_of_last) break;
      const uint8_t pair[] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
      std::u32string one;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (DecodeWith(cd, ByteView(pair, sizeof pair), &one) && one.size() == 1 &&
          one[0] < kCodePoints)
        common[one[0]] = true;
    }
  }
  iconv_close(cd);
  return common;
}

// Made once a process: a run may ask for hints on several inputs.
const std::vector<bool>& CommonSet(const Candidate& c) {
  static std::vector<bool> made[kCandidateCount];
  std::vector<bool>& set = made[&c - kCandidates];
  if (set.empty()) set = MakeCommonSet(c);
  return set;
}

// The share of the text's characters beyond ASCII that are common ones.
double Plausibility(const std::u32string& text, const Candidate& c) {
  const std::vector<bool>& common = CommonSet(c);
  size_t wide = 0, usual = 0;
  for (char32_t ch : text) {
    if (ch < 0x80) continue;
    ++wide;
    bool punctuation = (ch >= 0x3000 && ch <= 0x303F) || (ch >= 0xFF00 && ch <= 0xFFEF);
    if (punctuation || (ch < kCodePoints && common[ch])) ++usual;
  }
  return wide ? static_cast<double>(usual) / static_cast<double>(wide) : 0.0;
}

std::string Upper(const std::string& s) {
  std::string n;
  for (char ch : s) n.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
  return n;
}

size_t PrivateUseCount(const std::u32string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), IsPrivateUse));
}

}  // namespace

std::vector<std::string> CleanChineseEncodings(ByteView bytes) {
  std::vector<std::pair<double, std::string>> scored;
  for (const Candidate& c : kCandidates) {
    std::u32string text;
    if (DecodeClean(bytes, c.encoding, &text))
      scored.push_back({Plausibility(text, c), c.encoding});
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> names;
  for (const auto& s : scored) names.push_back(s.second);
  return names;
}

std::string PrivateUseHint(ByteView bytes, const std::string& encoding) {
  std::string n = Upper(encoding);
  bool gb = n.rfind("GB", 0) == 0 || n == "CP936" || n == "EUC-CN";
  bool big5 = n.rfind("BIG5", 0) == 0 || n == "CP950";
  if (!gb && !big5) return "";
  std::u32string given;
  if (!DecodeClean(bytes, encoding.c_str(), &given)) return "";
  size_t private_use = PrivateUseCount(given);
  if (private_use == 0) return "";
  const Candidate& own = kCandidates[gb ? 0 : 1];
  const Candidate& other = kCandidates[gb ? 1 : 0];
  std::u32string text;
  if (!DecodeClean(bytes, other.encoding, &text) || PrivateUseCount(text) >= private_use ||
      Plausibility(text, other) <= Plausibility(given, own))
    return "";
  return "; the text holds " + std::to_string(private_use) + " private-use characters in " +
         encoding + ", so the encoding is probably wrong: the file decodes as " + other.encoding +
         " (--encoding " + other.encoding + ")";
}

}  // namespace makedoc
