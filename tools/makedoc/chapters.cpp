// chapters.cpp — the text's lines tried against the heading rule.
#include "makedoc/chapters.h"

#include "makedoc/diagnostics.h"

namespace makedoc {

std::vector<bool> FindHeadings(const std::vector<DocumentLine>& lines, const std::string& pattern) {
  chapters::Finder finder(pattern);
  if (!finder.Error().empty())
    throw ToolError("", "--chapter: ICU cannot compile the pattern (" + finder.Error() + ")");
  std::vector<bool> headings;
  headings.reserve(lines.size());
  std::u32string chars;  // one string for every line, grown once
  // Cost note: runs over every line; only a line that may be a heading by
  // its first character is copied for the finder.
  for (const DocumentLine& line : lines) {
    bool may = line.chars.WithChars([&chars, &finder](const auto* p, size_t n) {
      size_t i = 0;
      while (i < n && chapters::Finder::IsLeadingBlank(p[i])) ++i;
      if (!finder.MayBegin(i < n ? p[i] : 0)) return false;
      chars.assign(p, p + n);
      return true;
    });
    headings.push_back(may && finder.IsHeading(chars));
  }
  return headings;
}

}  // namespace makedoc
