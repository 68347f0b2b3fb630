// line_layout.h — columns as the viewer counts them, and the folding of
// lines that are wider than its screen.
#pragma once
#include <string>
#include <vector>

namespace makedoc {

constexpr int kScreenColumns = 80;
constexpr int kTabStop = 8;

// One line of the document as the viewer will hold it, and where it starts
// in the input (1-based), so that messages can point there.
struct DocumentLine {
  std::u32string chars;
  int source_line = 0;
  int source_column = 1;
};

// The column after drawing c at `column`: a tab moves to the next multiple
// of 8, a double-width character takes two columns, all else one.
int NextColumn(int column, char32_t c);
int LineWidth(const std::u32string& chars);

// One document line per input line; with `wrap`, lines wider than the screen
// are folded so that every piece fits, never splitting a double-width
// character. Nothing is dropped: spaces at a fold stay where they fall.
std::vector<DocumentLine> LayOutLines(const std::vector<std::u32string>& input, bool wrap);

}  // namespace makedoc
