// line_layout.cpp — column counting, and line breaking through ICU's line
// break iterator (UAX #14 with the strict CJK rules), folded to the screen.
#include "makedoc/line_layout.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "makedoc/diagnostics.h"

namespace makedoc {
namespace {

bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Where the rules allow a line to break: allowed[i] means before chars[i].
class BreakRules {
 public:
  BreakRules() {
    UErrorCode status = U_ZERO_ERROR;
    // "lb=strict": no break before small kana and the prolonged sound mark
    // either, as Japanese and Chinese typesetting wants.
    iterator_.reset(icu::BreakIterator::createLineInstance(icu::Locale("zh@lb=strict"), status));
    if (U_FAILURE(status)) throw ToolError("", "ICU has no line breaking rules for zh");
  }

  std::vector<bool> Allowed(const std::u32string& chars) {
    std::vector<bool> allowed(chars.size() + 1, false);
    icu::UnicodeString text = icu::UnicodeString::fromUTF32(
        reinterpret_cast<const UChar32*>(chars.data()), static_cast<int32_t>(chars.size()));
    std::vector<int32_t> index_of_unit(static_cast<size_t>(text.length()) + 1, 0);
    for (int32_t unit = 0, i = 0; i <= static_cast<int32_t>(chars.size()); ++i) {
      index_of_unit[static_cast<size_t>(unit)] = i;
      if (i < static_cast<int32_t>(chars.size()))
        unit += chars[static_cast<size_t>(i)] > 0xFFFF ? 2 : 1;
    }
    iterator_->setText(text);
    for (int32_t b = iterator_->first(); b != icu::BreakIterator::DONE; b = iterator_->next()) {
      allowed[static_cast<size_t>(index_of_unit[static_cast<size_t>(b)])] = true;
    }
    return allowed;
  }

 private:
  std::unique_ptr<icu::BreakIterator> iterator_;
};

struct Indent {
  std::u32string blanks;  // the line's leading blanks as spaces
  int columns = 0;
};

Indent IndentOf(const std::u32string& chars, const CharWidths& widths) {
  Indent indent;
  for (char32_t c : chars) {
    if (c != ' ' && c != '\t') break;
    indent.columns = NextColumn(indent.columns, c, widths);
  }
  if (indent.columns * 2 > kScreenColumns || indent.columns == static_cast<int>(chars.size())) {
    return Indent{};
  }
  indent.blanks.assign(static_cast<size_t>(indent.columns), U' ');
  return indent;
}

// The end of the piece that starts at `from` at column `start`: the last
// allowed break before which the ink still fits, else as many characters as
// fit (at least one). Blanks may run past the screen's edge.
size_t PieceEnd(const std::u32string& chars, const std::vector<bool>& allowed, size_t from,
                int start, const CharWidths& widths) {
  int column = start;
  size_t best = 0;
  size_t i = from;
  for (; i < chars.size(); ++i) {
    if (i > from && allowed[i]) best = i;
    int next = NextColumn(column, chars[i], widths);
    if (!IsBlank(chars[i]) && next > kScreenColumns) break;
    column = next;
  }
  if (i == chars.size()) return i;
  if (best > from) return best;
  return i > from ? i : from + 1;
}

void BreakLine(const LineChars& part, int line_number, int first_column, const CharWidths& widths,
               BreakRules* rules, std::vector<DocumentLine>* out) {
  if (LineWidth(part, widths) <= kScreenColumns) {
    out->push_back(DocumentLine{part, line_number, first_column});
    return;
  }
  std::u32string chars = part.str();
  std::vector<bool> allowed = rules->Allowed(chars);
  Indent indent = IndentOf(chars, widths);
  size_t from = 0;
  while (from < chars.size()) {
    bool first = from == 0;
    size_t end = PieceEnd(chars, allowed, from, first ? 0 : indent.columns, widths);
    int blanks = first ? 0 : static_cast<int>(indent.blanks.size());
    LineChars piece = part.Slice(from, end - from);
    if (blanks > 0) piece = LineChars(indent.blanks + piece.str());
    out->push_back(DocumentLine{piece, line_number, first_column + static_cast<int>(from), blanks});
    from = end;
  }
}

}  // namespace

int LineWidth(const std::u32string& chars, const CharWidths& widths) {
  int column = 0;
  for (char32_t c : chars) column = NextColumn(column, c, widths);
  return column;
}

int LineWidth(const LineChars& chars, const CharWidths& widths) {
  return chars.WithChars([&widths](const auto* p, size_t n) {
    int column = 0;
    for (size_t i = 0; i < n; ++i) column = NextColumn(column, p[i], widths);
    return column;
  });
}

std::vector<DocumentLine> LayOutDecodedLines(std::vector<DocumentLine> input, bool wrap,
                                             const CharWidths& widths) {
  auto holds_form_feed = [](const LineChars& line) {
    return line.MayHoldControls() && line.find(kFormFeed) != LineChars::npos;
  };
  bool form_feeds = std::any_of(input.begin(), input.end(), [&](const DocumentLine& line) {
    return holds_form_feed(line.chars);
  });
  if (!wrap && !form_feeds) return input;  // most texts: the lines as they are
  std::vector<DocumentLine> lines;
  lines.reserve(input.size());
  std::unique_ptr<BreakRules> rules;
  if (wrap) rules = std::make_unique<BreakRules>();
  for (DocumentLine& in : input) {
    int number = in.source_line;
    const LineChars& line = in.chars;
    if (!wrap && !holds_form_feed(line)) {
      lines.push_back(std::move(in));
      continue;
    }
    size_t from = 0;
    for (;;) {  // a form feed ends a document line within the input line
      size_t ff = line.MayHoldControls() ? line.find(kFormFeed, from) : LineChars::npos;
      LineChars part = line.Slice(from, ff == LineChars::npos ? ff : ff - from);
      int column = static_cast<int>(from) + 1;
      if (wrap) {
        BreakLine(part, number, column, widths, rules.get(), &lines);
      } else {
        lines.push_back(DocumentLine{part, number, column});
      }
      if (ff == LineChars::npos) break;
      from = ff + 1;
    }
  }
  return lines;
}

std::vector<DocumentLine> LayOutLines(const std::vector<std::u32string>& input, bool wrap,
                                      const CharWidths& widths) {
  std::vector<DocumentLine> lines;
  for (const std::u32string& chars : input)
    lines.push_back(DocumentLine{chars, static_cast<int>(lines.size()) + 1, 1});
  return LayOutDecodedLines(std::move(lines), wrap, widths);
}

}  // namespace makedoc
