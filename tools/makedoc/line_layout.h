// line_layout.h — columns as the viewer counts them, and the breaking of
// lines that are wider than its screen.
#pragma once
#include <string>
#include <vector>

#include "makedoc/char_width.h"
#include "makedoc/line_chars.h"

namespace makedoc {

constexpr int kScreenColumns = 80;
constexpr int kTabStop = 8;
constexpr char32_t kFormFeed = 0x0C;

// One line of the document as the viewer will hold it, and where it starts
// in the input (1-based), so that messages can point there. A continuation
// of a broken line may begin with blanks of its own (its indent).
struct DocumentLine {
  LineChars chars;
  int source_line = 0;
  int source_column = 1;
  int added_blanks = 0;  // the indent a continuation begins with, in no source column
};

// The column after drawing c at `column`: a tab moves to the next multiple
// of 8, a double-width character takes two columns, all else one.
// Inline: asked for every character of most lines.
inline int NextColumn(int column, char32_t c, const CharWidths& widths = Utf8Widths()) {
  if (c == '\t') return (column / kTabStop + 1) * kTabStop;
  return column + widths.Of(c);
}
int LineWidth(const std::u32string& chars, const CharWidths& widths = Utf8Widths());
int LineWidth(const LineChars& chars, const CharWidths& widths = Utf8Widths());

// One document line per input line, and a further one after every form
// feed (which is dropped). With `wrap`, lines wider than the screen are
// broken where the Unicode line breaking rules allow, with the Chinese and
// Japanese rules for characters that may not begin or end a line; a word
// wider than the screen is cut. Continuations keep the indent of their line
// when that leaves at least half the screen. Nothing is dropped: blanks at a
// break stay at the end of the line before it, where the viewer need not
// show them.
// `input` holds one line per input line, as the decoder gives them; without
// --wrap and form feeds they are handed back as they are.
std::vector<DocumentLine> LayOutDecodedLines(std::vector<DocumentLine> input, bool wrap,
                                             const CharWidths& widths = Utf8Widths());
std::vector<DocumentLine> LayOutLines(const std::vector<std::u32string>& input, bool wrap,
                                      const CharWidths& widths = Utf8Widths());

}  // namespace makedoc
