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
  for (const DocumentLine& line : lines) {
    line.chars.WithChars([&chars](const auto* p, size_t n) { chars.assign(p, p + n); });
    headings.push_back(finder.IsHeading(chars));
  }
  return headings;
}

}  // namespace makedoc
