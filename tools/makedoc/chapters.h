// chapters.h — which lines of a text are chapter headings, where --split
// prefers to cut and by which the menu of the volumes lists them (the rule
// lies in host/chapters, which docweb shares).
#pragma once
#include <string>
#include <vector>

#include "chapters/chapters.h"
#include "makedoc/line_layout.h"

namespace makedoc {

// One flag a line: whether it matches `pattern` (an ICU regular expression,
// searched in the line; empty: the rule the README states,
// chapters::kDefaultPattern). Throws ToolError for a
// pattern ICU cannot compile, naming where.
std::vector<bool> FindHeadings(const std::vector<DocumentLine>& lines, const std::string& pattern);

}  // namespace makedoc
