// chapters.cpp — chapter headings found with ICU's regular expressions, so
// that a pattern's character classes and case rules hold for every
// character, not for bytes.
#include "makedoc/chapters.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

#include "makedoc/diagnostics.h"

namespace makedoc {

const char* const kChapterPattern =
    "^[ \\t\\u3000]*(?:"
    "第[0-9０-９〇零一二三四五六七八九十百千两]+[回章卷节節部篇集册冊折幕]"
    "|卷[0-9０-９〇零一二三四五六七八九十百千两]+"
    "|(?:CHAPTER|Chapter|BOOK|Book|PART|Part)[ \\t]+(?:[0-9]+|[IVXLCDM]+)\\b)";

std::vector<bool> FindHeadings(const std::vector<DocumentLine>& lines, const std::string& pattern) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  icu::UnicodeString source =
      icu::UnicodeString::fromUTF8(pattern.empty() ? kChapterPattern : pattern);
  std::unique_ptr<icu::RegexPattern> compiled(
      icu::RegexPattern::compile(source, 0, where, status));
  if (U_FAILURE(status))
    throw ToolError("", "--chapter: ICU cannot compile the pattern (" +
                            std::string(u_errorName(status)) + " at character " +
                            std::to_string(where.offset + 1) + ")");
  std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(status));
  std::vector<bool> headings;
  headings.reserve(lines.size());
  for (const DocumentLine& line : lines) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF32(
        reinterpret_cast<const UChar32*>(line.chars.data()), (int32_t)line.chars.size());
    matcher->reset(text);
    headings.push_back(matcher->find(status) && U_SUCCESS(status));
  }
  return headings;
}

}  // namespace makedoc
