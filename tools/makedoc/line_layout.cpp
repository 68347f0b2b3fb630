// line_layout.cpp — column counting and folding at the screen's width.
#include "makedoc/line_layout.h"

#include "makedoc/east_asian_width.h"

namespace makedoc {
namespace {

// Splits one input line into pieces of at most kScreenColumns columns. A tab
// that starts inside the screen always fits: it stops at column 80 at most.
void FoldLine(const std::u32string& chars, int line_number, std::vector<DocumentLine>* out) {
  DocumentLine piece{{}, line_number, 1};
  int column = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    int next = NextColumn(column, chars[i]);
    bool fits = chars[i] == '\t' ? column < kScreenColumns : next <= kScreenColumns;
    if (!fits && !piece.chars.empty()) {
      out->push_back(std::move(piece));
      piece = DocumentLine{{}, line_number, static_cast<int>(i) + 1};
      next = NextColumn(0, chars[i]);
    }
    piece.chars.push_back(chars[i]);
    column = next;
  }
  out->push_back(std::move(piece));
}

}  // namespace

int NextColumn(int column, char32_t c) {
  if (c == '\t') return (column / kTabStop + 1) * kTabStop;
  return column + (IsDoubleWidth(c) ? 2 : 1);
}

int LineWidth(const std::u32string& chars) {
  int column = 0;
  for (char32_t c : chars) column = NextColumn(column, c);
  return column;
}

std::vector<DocumentLine> LayOutLines(const std::vector<std::u32string>& input, bool wrap) {
  std::vector<DocumentLine> lines;
  lines.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    int number = static_cast<int>(i) + 1;
    if (wrap) {
      FoldLine(input[i], number, &lines);
    } else {
      lines.push_back(DocumentLine{input[i], number, 1});
    }
  }
  return lines;
}

}  // namespace makedoc
