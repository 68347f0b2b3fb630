// chapters.h — which lines of a text are chapter headings: the rule
// makedoc --split prefers to cut at and its menu lists the volumes by, and
// by which docweb names volumes given without their menu. Host side only.
#pragma once
#include <memory>
#include <string>

namespace chapters {

// The rule the README states: a line that begins (after blanks) with 第
// and a number and one of 回 章 卷 节 節 部 篇 集 册 冊 折 幕 (第十二回, 第三章),
// with 卷 and a number (卷二), or with CHAPTER, Chapter, BOOK, Book, PART or
// Part, blanks and a number in digits or Roman numerals (CHAPTER 3). Numbers
// in ASCII or fullwidth digits or in Chinese numerals.
extern const char* const kDefaultPattern;

// A volume's row in the menu: its number right-aligned to the widest of the
// work's (" 3  " of nine, "  3  " of twelve), then as much of its heading
// or first line as ends by column 79; the row's last column stays blank.
constexpr int kMenuEntryColumns = 79;
std::string MenuEntryLead(size_t number, size_t count);

// A pattern (an ICU regular expression, searched in the line; empty:
// kDefaultPattern) compiled once and tried on one line after another.
class Finder {
 public:
  explicit Finder(const std::string& pattern);
  ~Finder();
  Finder(const Finder&) = delete;
  Finder& operator=(const Finder&) = delete;
  // Why ICU cannot compile the pattern ("U_REGEX_MISMATCHED_PAREN at
  // character 1"); empty when it could.
  const std::string& Error() const { return error_; }
  // Always false for a pattern that did not compile.
  bool IsHeading(const std::u32string& line);
  // Whether a line whose first character after its blanks (IsLeadingBlank)
  // is `first` (0: none) may be a heading: false rules it out before the
  // line is made a string for IsHeading. Always true for a pattern of the user's.
  // Inline: asked of every line of a text.
  bool MayBegin(char32_t first) const {
    // As kDefaultPattern begins: 第, 卷, CHAPTER, BOOK, PART.
    return !default_ || first == U'第' || first == U'卷' || first == 'C' || first == 'B' ||
           first == 'P';
  }
  static bool IsLeadingBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

 private:
  void Compile();

  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
  std::string error_;
  bool default_ = false;  // kDefaultPattern: tried only where a heading can begin
  std::string pattern_;
};

}  // namespace chapters
