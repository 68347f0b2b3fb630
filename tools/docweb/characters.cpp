// characters.cpp — the characters of a document for the page's text: what
// every cell and glyph of the payload draws, recognised among the bitmaps of
// makedoc's fonts by the recovery library (exact for makedoc's documents),
// which of them are only a guess, the language the text is in, and its
// first line for the title. Host side only.
#include <iconv.h>

#include "docfile/docfile.h"
#include "docweb/docweb.h"
#include "errors/tool_error.h"
#include "glyphs/font_choice.h"
#include "recovery/recover.h"
#include "recovery/reference_cache.h"
#include "unicode/utf8.h"

namespace docweb {

namespace {

constexpr double kThreshold = 0.6;  // doctext's least likeness of a nearest match
constexpr size_t kTitleCharacters = 60;
constexpr double kSureEnough = 0.5;  // below it doctext marks a match as doubtful

// A character iconv can write in `encoding`.
class Encodable {
 public:
  explicit Encodable(const char* encoding) : cd_(iconv_open(encoding, "UTF-32LE")) {}
  ~Encodable() {
    if (cd_ != (iconv_t)-1) iconv_close(cd_);
  }
  bool operator()(char32_t c) {
    if (cd_ == (iconv_t)-1) return false;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char in[4] = {(char)(c & 0xFF), (char)((c >> 8) & 0xFF), (char)((c >> 16) & 0xFF),
                  (char)(c >> 24)};
    char out[8];
    char *from = in, *to = out;
    size_t left = sizeof in, room = sizeof out;
    return iconv(cd_, &from, &left, &to, &room) != (size_t)-1 && left == 0;
  }

 private:
  iconv_t cd_;
};

bool IsHan(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FFFF);
}
bool IsKana(char32_t c) { return c >= 0x3040 && c <= 0x30FF; }
bool IsHangul(char32_t c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) ||
         (c >= 0x3130 && c <= 0x318F);
}

// The language of the document's glyphs (those recognised surely enough):
// Korean with hangul, Japanese with kana, else Chinese, simplified when
// more of its characters are GB2312's only than Big5's only. Without any
// of them English, unless the text holds more characters beyond ASCII
// (box drawing aside) than ASCII letters: then it is in a script the
// recovery did not recognise, and undetermined.
std::string LanguageOf(const std::vector<char32_t>& wide, const recovery::Recovered& text) {
  Encodable gb("GB2312"), big5("BIG5");
  size_t kana = 0, hangul = 0, han = 0, simplified = 0, traditional = 0;
  for (char32_t c : wide) {
    kana += IsKana(c);
    hangul += IsHangul(c);
    if (!IsHan(c)) continue;
    ++han;
    bool in_gb = gb(c), in_big5 = big5(c);
    simplified += in_gb && !in_big5;
    traditional += in_big5 && !in_gb;
  }
  if (hangul && hangul >= kana) return "ko";
  if (kana) return "ja";
  if (han) return traditional > simplified ? "zh-Hant" : "zh-Hans";
  size_t letters = 0, others = 0;
  for (const std::u32string& line : text.lines)
    for (char32_t c : line) {
      letters += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
      others += c >= 0x80 && !(c >= 0x2500 && c <= 0x259F);
    }
  return others > letters ? "und" : "en";
}

bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// The first line with anything on it, its blanks run together, cut short.
std::string FirstLine(const recovery::Recovered& text) {
  for (const std::u32string& line : text.lines) {
    std::u32string out;
    for (char32_t c : line) {
      if (IsBlank(c)) {
        if (!out.empty() && out.back() != ' ') out += ' ';
      } else {
        out += c;
      }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (out.empty()) continue;
    std::string utf8;
    for (size_t i = 0; i < out.size() && i < kTitleCharacters; ++i)
      utf8 += unicode::EncodeUtf8(out[i]);
    return out.size() > kTitleCharacters ? utf8 + "…" : utf8;
  }
  return "";
}

bool Doubtful(const recovery::Reading& r) { return !r.match.exact || r.twins.size() > 1; }

}  // namespace

TextMap MapCharacters(const PageDocument& page_doc) {
  docfile::Document doc;
  try {
    doc = docfile::ReadDocument(page_doc.bytes, page_doc.version);
  } catch (const docfile::DocumentError& e) {
    throw WebError(page_doc.name + ": " + e.what());
  }
  // makedoc's fonts, found through fontconfig, opened only as the document
  // needs them; their drawings shared with doctext's cache
  recovery::FontReferences fonts(glyphs::FontChoice{}, recovery::ReferenceCacheFolder());
  recovery::Recogniser recogniser{&fonts, kThreshold};
  recovery::BitmapReadings readings;
  recovery::Recovered text;
  try {
    readings = recovery::ReadBitmaps(doc, recogniser);
    text = recovery::RecoverText(doc, recogniser);
  } catch (const errors::ToolError& e) {
    throw WebError(std::string("the page's text needs makedoc's fonts: ") + e.what());
  }

  TextMap map;
  map.text_at = doc.text_at;
  map.cells.resize(256);
  for (unsigned b = 0; b < 256; ++b) {
    const recovery::Reading& r = readings.cells[b];
    char32_t c = b == '\t' || (b >= 0x20 && b < 0x7F) ? (char32_t)b
                 : b == docfile::kUpArrowCell         ? docfile::kUpArrow
                 : b == docfile::kDownArrowCell       ? docfile::kDownArrow
                                                      : r.match.c;
    if (c == 0 && r.used) c = recovery::kReplacement;
    if (c) map.cells[b] = unicode::EncodeUtf8(c);
    if (c && c == r.match.c && r.used && Doubtful(r)) map.doubtful_cells.push_back((int)b);
  }
  std::vector<char32_t> wide_chars;
  for (size_t i = 0; i < readings.glyphs.size(); ++i) {
    const recovery::Reading& r = readings.glyphs[i];
    char32_t c = r.match.c ? r.match.c : recovery::kReplacement;
    map.glyphs.push_back(unicode::EncodeUtf8(c));
    if (r.match.c && (r.match.exact || r.match.confidence >= kSureEnough)) wide_chars.push_back(c);
    if (Doubtful(r)) map.doubtful_glyphs.push_back((int)i);
  }
  map.lang = LanguageOf(wide_chars, text);
  map.first_line = FirstLine(text);
  return map;
}

}  // namespace docweb
