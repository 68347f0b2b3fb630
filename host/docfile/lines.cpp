// lines.cpp — the text of a document as its viewer indexes it: the lines
// between line ends, what lies behind the last one, and the codes in them
// that the viewer cannot draw. Host side only.
#include <set>

#include "docfile/text_checks.h"

namespace docfile {
namespace {

std::string Place(size_t line, size_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// 1.10: CR LF between lines, CR after the last.
Lines Split110(const std::vector<uint8_t>& text) {
  Lines out;
  size_t start = 0;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '\r' || text[i + 1] != '\n') continue;
    out.lines.emplace_back(text.begin() + (ptrdiff_t)start, text.begin() + (ptrdiff_t)i);
    start = i + 2;
  }
  std::string last(text.begin() + (ptrdiff_t)start, text.end());
  if (!last.empty() && last.back() == '\r') {
    last.pop_back();
    out.lines.push_back(last);
  } else {
    out.trailing = last;
  }
  return out;
}

// 1.30: a NUL after every line.
Lines Split130(const std::vector<uint8_t>& text) {
  Lines out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != 0) continue;
    out.lines.emplace_back(text.begin() + (ptrdiff_t)start, text.begin() + (ptrdiff_t)i);
    start = i + 1;
  }
  out.trailing.assign(text.begin() + (ptrdiff_t)start, text.end());
  return out;
}

// Glyph codes past the glyphs, lone lead bytes, and how many glyphs are used.
class CodeCheck {
 public:
  explicit CodeCheck(const Document& d) : d_(d) {}

  void Line(const std::string& line, size_t number) {
    for (size_t i = 0; i < line.size(); ++i) {
      if (!IsLeadByte((uint8_t)line[i])) continue;
      bool has_next = i + 1 < line.size();
      if (!has_next || !IsLeadByte((uint8_t)line[i + 1])) {
        Note(&lone_, &first_lone_, number, i + 1);
        if (d_.version == 110 && has_next) ++i;  // 1.10 takes any next byte as the trail
        continue;
      }
      size_t index = ((uint8_t)line[i] - kFirstLeadByte) * kCodesPerLead +
                     ((uint8_t)line[i + 1] - kFirstLeadByte);
      if (index >= d_.glyphs_read)
        Note(&past_, &first_past_, number, i + 1);
      else
        used_.insert(index);
      ++i;
    }
  }

  void Report(std::vector<std::string>* problems) const {
    if (past_)
      problems->push_back(std::to_string(past_) + " glyph code" + (past_ > 1 ? "s" : "") +
                          " past the " + std::to_string(d_.glyphs_read) +
                          " glyphs (the first at " + first_past_ + "); the viewer draws boxes");
    if (lone_)
      problems->push_back(std::to_string(lone_) + " lead byte" + (lone_ > 1 ? "s" : "") +
                          " without a trail byte of A1-F0 (the first at " + first_lone_ + ")");
    if (HasUnusedUnlike())
      problems->push_back("the count gives " + std::to_string(d_.glyphs_read) +
                          " glyphs, the text uses " + std::to_string(used_.size()) + " of them");
  }

 private:
  // An unused glyph drawn exactly as a used one is makedoc's doing: it
  // tells doctext which of the characters a font draws alike the text holds.
  bool HasUnusedUnlike() const {
    if (used_.size() == d_.glyphs_read) return false;
    std::set<Glyph> drawn;
    for (size_t i : used_) drawn.insert(d_.GlyphBitmap(i));
    for (size_t i = 0; i < d_.glyphs_read; ++i)
      if (!used_.count(i) && !drawn.count(d_.GlyphBitmap(i))) return true;
    return false;
  }

  void Note(size_t* count, std::string* first, size_t line, size_t column) {
    if ((*count)++ == 0) *first = Place(line, column);
  }

  const Document& d_;
  size_t past_ = 0, lone_ = 0;
  std::string first_past_, first_lone_;
  std::set<size_t> used_;
};

void NoteEnds(const Document& d, const Lines& lines, std::vector<std::string>* problems) {
  std::vector<uint8_t> text = d.Text();
  if (d.version == 110) {
    if (text.size() > kMaxText110Bytes)
      problems->push_back("the text is " + std::to_string(text.size()) +
                          " bytes; the 1.10 viewer reads only the first " +
                          std::to_string(kMaxText110Bytes));
    if (text.size() >= 2 && text[text.size() - 2] == '\r' && text.back() == '\n')
      problems->push_back("the text ends with CR LF, not CR: the viewer shows one more, empty line");
  }
  if (!lines.trailing.empty())
    problems->push_back(std::to_string(lines.trailing.size()) + " bytes behind the last line end (" +
                        (d.version == 110 ? "CR" : "NUL") + ") belong to no line");
  size_t shown = (size_t)MaxLinesOf(d.version);
  if (lines.lines.size() > shown)
    problems->push_back(std::to_string(lines.lines.size()) + " lines; the viewer shows the first " +
                        std::to_string(shown));
}

}  // namespace

Lines SplitLines(const Document& doc) {
  return doc.version == 110 ? Split110(doc.Text()) : Split130(doc.Text());
}

void NoteTextProblems(const Document& doc, std::vector<std::string>* problems) {
  Lines lines = SplitLines(doc);
  NoteEnds(doc, lines, problems);
  CodeCheck codes(doc);
  for (size_t i = 0; i < lines.lines.size(); ++i) codes.Line(lines.lines[i], i + 1);
  codes.Report(problems);
}

}  // namespace docfile
