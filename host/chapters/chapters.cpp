// chapters.cpp — chapter headings found with ICU's regular expressions, so
// that a pattern's character classes and case rules hold for every
// character, not for bytes.
#include "chapters/chapters.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace chapters {

const char* const kDefaultPattern =
    "^[ \\t\\u3000]*(?:"
    "第[0-9０-９〇零一二三四五六七八九十百千两]+[回章卷节節部篇集册冊折幕]"
    "|卷[0-9０-９〇零一二三四五六七八九十百千两]+"
    "|(?:CHAPTER|Chapter|BOOK|Book|PART|Part)[ \\t]+(?:[0-9]+|[IVXLCDM]+)\\b)";

struct Finder::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
  std::unique_ptr<icu::RegexMatcher> matcher;
};

Finder::Finder(const std::string& pattern) : compiled_(new Compiled) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  icu::UnicodeString source =
      icu::UnicodeString::fromUTF8(pattern.empty() ? kDefaultPattern : pattern);
  compiled_->pattern.reset(icu::RegexPattern::compile(source, 0, where, status));
  if (U_SUCCESS(status)) compiled_->matcher.reset(compiled_->pattern->matcher(status));
  if (U_FAILURE(status) || !compiled_->matcher) {
    error_ = std::string(u_errorName(status)) + " at character " + std::to_string(where.offset + 1);
    compiled_->matcher.reset();
  }
}

Finder::~Finder() = default;

bool Finder::IsHeading(const std::u32string& line) {
  if (!compiled_->matcher) return false;
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text = icu::UnicodeString::fromUTF32(
      reinterpret_cast<const UChar32*>(line.data()), (int32_t)line.size());
  compiled_->matcher->reset(text);
  return compiled_->matcher->find(status) && U_SUCCESS(status);
}

}  // namespace chapters
