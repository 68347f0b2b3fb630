// chapters.cpp — chapter headings found with ICU's regular expressions, so
// that a pattern's character classes and case rules hold for every
// character, not for bytes.
#include "makedoc/chapters.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <string_view>

#include "makedoc/diagnostics.h"

namespace makedoc {
namespace {

// The most the default pattern can match after the leading blanks (a
// heading "第一千二百三十四章" or "Chapter MMMDCCCLXXXVIII" and the
// character after it), with room to spare.
constexpr size_t kHeadingChars = 64;

}  // namespace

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
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(source, 0, where, status));
  if (U_FAILURE(status))
    throw ToolError("", "--chapter: ICU cannot compile the pattern (" +
                            std::string(u_errorName(status)) + " at character " +
                            std::to_string(where.offset + 1) + ")");
  std::unique_ptr<icu::RegexMatcher> matcher(compiled->matcher(status));
  // The default pattern is anchored at the line's start and short: it is
  // matched there only, on the line's first characters (ICU's find tried it
  // at every position of every line, which took longer than all the rest of
  // a conversion). A pattern of the user's is searched for in the whole line.
  const bool anchored = pattern.empty();
  std::vector<bool> headings;
  headings.reserve(lines.size());
  for (const DocumentLine& line : lines) {
    size_t length = line.chars.size();
    if (anchored) {
      // Every heading of the default pattern begins, after its blanks, with
      // one of these; ICU is asked only about the lines that do.
      size_t blanks = line.chars.find_first_not_of(U" \t\u3000");
      constexpr std::u32string_view kFirst = U"第卷CBP";
      if (blanks == std::u32string::npos || kFirst.find(line.chars[blanks]) == kFirst.npos) {
        headings.push_back(false);
        continue;
      }
      length = std::min(length, blanks + kHeadingChars);
    }
    icu::UnicodeString text = icu::UnicodeString::fromUTF32(
        reinterpret_cast<const UChar32*>(line.chars.data()), static_cast<int32_t>(length));
    matcher->reset(text);
    bool found = anchored ? matcher->lookingAt(status) : matcher->find(status);
    headings.push_back(found && U_SUCCESS(status));
  }
  return headings;
}

}  // namespace makedoc
