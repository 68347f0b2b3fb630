// chapters.cpp — chapter headings found with ICU's regular expressions, so
// that a pattern's character classes and case rules hold for every
// character, not for bytes.
#include "chapters/chapters.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <string>

namespace chapters {

const char* const kDefaultPattern =
    "^[ \\t\\u3000]*(?:"
    "第[0-9０-９〇零一二三四五六七八九十百千两]+[回章卷节節部篇集册冊折幕]"
    "|卷[0-9０-９〇零一二三四五六七八九十百千两]+"
    "|(?:CHAPTER|Chapter|BOOK|Book|PART|Part)[ \\t]+(?:[0-9]+|[IVXLCDM]+)\\b)";

struct Finder::Compiled {
  bool tried = false;
  std::unique_ptr<icu::RegexPattern> pattern;
  std::unique_ptr<icu::RegexMatcher> matcher;
};

namespace {

// The most the default pattern can match after the leading blanks (a
// heading "第一千二百三十四章" or "Chapter MMMDCCCLXXXVIII" and the
// character after it), with room to spare.
constexpr size_t kHeadingChars = 64;

}  // namespace

// The default pattern is compiled when a line first may be a heading by
// its first character (many texts have none: compiling it takes a
// millisecond); a pattern of the user's at once, so that its error is told
// before any work.
Finder::Finder(const std::string& pattern)
    : compiled_(new Compiled), default_(pattern.empty()), pattern_(pattern) {
  if (!default_) Compile();
}

void Finder::Compile() {
  compiled_->tried = true;
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  icu::UnicodeString source = icu::UnicodeString::fromUTF8(default_ ? kDefaultPattern : pattern_);
  compiled_->pattern.reset(icu::RegexPattern::compile(source, 0, where, status));
  if (U_SUCCESS(status)) compiled_->matcher.reset(compiled_->pattern->matcher(status));
  if (U_FAILURE(status) || !compiled_->matcher) {
    error_ = std::string(u_errorName(status)) + " at character " + std::to_string(where.offset + 1);
    compiled_->matcher.reset();
  }
}

Finder::~Finder() = default;

// Cost note: runs once per line of the text. ICU's matcher spends some
// thousands of instructions on a line even where nothing matches, more than
// all the rest of a conversion; so the default pattern, anchored at the
// line's start, is tried there only (lookingAt), on the line's first
// characters, and only where the line begins, after its blanks, with a
// character a heading begins with. A pattern of the user's is searched for
// in the whole line.
bool Finder::IsHeading(const std::u32string& line) {
  size_t length = line.size();
  if (default_) {
    size_t blanks = 0;
    while (blanks < length && IsLeadingBlank(line[blanks])) ++blanks;
    if (!MayBegin(blanks < length ? line[blanks] : 0)) return false;
    length = std::min(length, blanks + kHeadingChars);
    if (!compiled_->tried) Compile();
  }
  if (!compiled_->matcher) return false;
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString text = icu::UnicodeString::fromUTF32(
      reinterpret_cast<const UChar32*>(line.data()), static_cast<int32_t>(length));
  compiled_->matcher->reset(text);
  bool found = default_ ? compiled_->matcher->lookingAt(status) : compiled_->matcher->find(status);
  return found && U_SUCCESS(status);
}

std::string MenuEntryLead(size_t number, size_t count) {
  std::string n = std::to_string(number);
  size_t digits = std::to_string(count).size();
  return " " + std::string(digits > n.size() ? digits - n.size() : 0, ' ') + n + "  ";
}

}  // namespace chapters
