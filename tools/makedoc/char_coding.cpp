// char_coding.cpp — assignment of glyph codes and font cells.
#include "makedoc/char_coding.h"

#include "makedoc/code_point_table.h"
#include "payload_writer/payload_writer.h"

namespace makedoc {
namespace {

// Rewrites the document's lines as payload bytes and records which character each glyph code and
// font cell stands for. CodeDocument feeds the lines in order to one Coder, whose maps persist
// across lines, so a character keeps the code it got at its first appearance. Wide characters go
// to AppendGlyph; the others go to CellOf, which uses a fixed cell or takes the next one from
// FreeCellBytes. Running out does not stop the coding: the totals are completed first, and Finish
// then throws through CheckLimits.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Cells whose character is fixed: printable ASCII keeps its value and the
// help screen's arrows have theirs.
std::array<char32_t, 256> FixedCells() {
  std::array<char32_t, 256> cells{};
  for (char32_t c = 0x20; c <= 0x7E; ++c) cells[c] = c;
  cells[kUpArrowCell] = kUpArrow;
  cells[kDownArrowCell] = kDownArrow;
  return cells;
}

class Coder {
 public:
  Coder(int version, const std::string& file, const CharWidths& widths, CodedDocument* earlier)
      : version_(version), file_(file), widths_(widths), free_(FreeCellBytes(version)) {
    if (earlier) {
      doc_.codes = std::move(earlier->codes);
      for (char32_t c : earlier->glyph_chars) doc_.codes.At(c) = 0;
      for (char32_t c : earlier->cell_chars)
        if (c != 0) doc_.codes.At(c) = 0;
    }
    doc_.cell_chars = FixedCells();
    for (int b = 0; b < 256; ++b) {
      if (doc_.cell_chars[b] != 0)
        doc_.codes.At(doc_.cell_chars[b]) = CellCode(static_cast<uint8_t>(b));
    }
    doc_.codes.At('\t') = CellCode('\t');  // a column stop, drawn by no cell
    doc_.glyph_chars.reserve(payload::kMaxGlyphs);
  }

  // Room for the text of [first, end) at two bytes a character and its
  // line ends, made once: the lines are written into it, and it is cut to
  // what they took at the end.
  void Reserve(const DocumentLine* first, const DocumentLine* end) {
    size_t bytes = 0;
    for (const DocumentLine* line = first; line != end; ++line) bytes += line->chars.size() * 2 + 2;
    doc_.text.resize(bytes);
  }

  // Cost note: runs once per character of the text; a known character is
  // one table look-up. Neither a glyph code (bytes A1 to F0) nor a free
  // cell is ever a line end of the version, so the bytes go straight into
  // the text with the line's end after them.
  void CodeLine(const DocumentLine& line) {
    uint8_t* bytes = doc_.text.data();
    size_t n = used_;
    if (version_ == payload::kVersion110 && doc_.line_count > 0) bytes[n++] = '\n';
    line.chars.WithChars([&](const auto* p, size_t count) {
      for (size_t i = 0; i < count; ++i) {
        char32_t c = p[i];
        int32_t code = doc_.codes.Get(c);
        if (code == 0) code = NewChar(c, Position(line, i));
        if (code > 0) {
          bytes[n++] = static_cast<uint8_t>(code - 1);
        } else if (code != kPastTheGlyphs) {
          bytes[n++] = static_cast<uint8_t>(-code >> 8);
          bytes[n++] = static_cast<uint8_t>(-code & 0xFF);
        }
      }
    });
    bytes[n++] = version_ == payload::kVersion110 ? '\r' : '\0';
    used_ = n;
    ++doc_.line_count;
  }

  CodedDocument Finish() {
    CheckLimits();
    doc_.text.resize(used_);
    return std::move(doc_);
  }

 private:
  // A character's code in the table: a cell byte + 1, or minus its glyph
  // code's two bytes; past the glyphs a payload holds the codes are never
  // written (CheckLimits reports them).
  static int32_t CellCode(uint8_t b) { return b + 1; }
  static constexpr int32_t kPastTheGlyphs = -0x10000;

  static TextPos Position(const DocumentLine& line, size_t i) {
    int from_start = static_cast<int>(i) - line.added_blanks;
    return {line.source_line, line.source_column + (from_start > 0 ? from_start : 0)};
  }

  int32_t NewChar(char32_t c, TextPos pos) {
    if (IsControl(c) || c >= CodePointTable<int32_t>::kCodePoints) {
      throw ToolError(
          file_, pos,
          "control character " + DescribeChar(c) + " cannot be shown by the viewer; remove it");
    }
    int32_t& code = doc_.codes.At(c);
    if (widths_.IsWide(c)) {
      int index = static_cast<int>(doc_.glyph_chars.size());
      payload::GlyphCode glyph =
          index < payload::kMaxGlyphs ? payload::GlyphCodeOf(index) : payload::GlyphCode{};
      code = index < payload::kMaxGlyphs ? -(glyph.lead << 8 | glyph.trail) : kPastTheGlyphs;
      if (index == payload::kMaxGlyphs) first_glyph_over_ = pos;
      doc_.glyph_chars.push_back(c);
      return code;
    }
    if (extra_chars_.size() == free_.size()) first_cell_over_ = pos;
    extra_chars_.push_back(c);
    // Past the free cells the byte is never written (0); CheckLimits reports it.
    uint8_t b = extra_chars_.size() <= free_.size() ? free_[extra_chars_.size() - 1] : 0;
    if (b != 0) doc_.cell_chars[b] = c;
    code = CellCode(b);
    return code;
  }

  void CheckLimits() const {
    if (doc_.glyph_chars.size() > static_cast<size_t>(payload::kMaxGlyphs)) {
      char32_t first_over = doc_.glyph_chars[payload::kMaxGlyphs];
      throw ToolError(file_, first_glyph_over_,
                      "the document uses " + std::to_string(doc_.glyph_chars.size()) +
                          " distinct double-width characters; a payload holds at most " +
                          std::to_string(payload::kMaxGlyphs) + ", and " +
                          DescribeChar(first_over) + " here is the first beyond that");
    }
    if (extra_chars_.size() > free_.size()) {
      char32_t first_over = extra_chars_[free_.size()];
      throw ToolError(file_, first_cell_over_,
                      "the document uses " + std::to_string(extra_chars_.size()) +
                          " distinct single-width characters beyond ASCII; the font has " +
                          std::to_string(free_.size()) + " free cells, and " +
                          DescribeChar(first_over) + " here is the first without one");
    }
  }

  int version_;
  size_t used_ = 0;  // of doc_.text
  std::string file_;
  const CharWidths& widths_;
  std::vector<uint8_t> free_;
  CodedDocument doc_;
  std::vector<char32_t> extra_chars_;  // single-width characters without a fixed cell
  // Where the first character past the glyphs a payload holds, and past
  // the free cells, first appears.
  TextPos first_glyph_over_, first_cell_over_;
};

}  // namespace

std::vector<uint8_t> FreeCellBytes(int version) {
  // High values first: they mean nothing to DOS tools that might show the
  // text, while low ones are control codes there.
  std::vector<uint8_t> bytes;
  for (int b = 0x7F; b < 0x100; ++b) {
    if (!payload::IsLeadByte(static_cast<uint8_t>(b))) bytes.push_back(static_cast<uint8_t>(b));
  }
  // Starts at 1 because CellOf uses byte 0 to mean that no cell was left. The arrow cells are
  // excluded below since FixedCells has already filled them.
  for (int b = 0x01; b < 0x20; ++b) {
    bool meaningful = b == '\t' || b == kUpArrowCell || b == kDownArrowCell ||
                      (version == payload::kVersion110 && (b == '\r' || b == '\n'));
    if (!meaningful) bytes.push_back(static_cast<uint8_t>(b));
  }
  return bytes;
}

bool HasFixedCell(char32_t c) {
  return (c >= 0x20 && c < 0x7F) || c == '\t' || c == kUpArrow || c == kDownArrow;
}

CodedDocument CodeDocument(const DocumentLine* first, const DocumentLine* end, int version,
                           const std::string& file, const CharWidths& widths,
                           CodedDocument* earlier) {
  Coder coder(version, file, widths, earlier);
  coder.Reserve(first, end);
  for (const DocumentLine* line = first; line != end; ++line) coder.CodeLine(*line);
  return coder.Finish();
}

CodedDocument CodeDocument(const std::vector<DocumentLine>& lines, int version,
                           const std::string& file, const CharWidths& widths) {
  return CodeDocument(lines.data(), lines.data() + lines.size(), version, file, widths);
}

}  // namespace makedoc
