// char_coding.cpp — assignment of glyph codes and font cells.
#include "makedoc/char_coding.h"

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
  Coder(int version, const std::string& file, const CharWidths& widths)
      : file_(file), widths_(widths), free_(FreeCellBytes(version)) {
    doc_.cell_chars = FixedCells();
    for (int b = 0; b < 256; ++b) {
      if (doc_.cell_chars[b] != 0) byte_of_[doc_.cell_chars[b]] = static_cast<uint8_t>(b);
    }
  }

  void CodeLine(const DocumentLine& line) {
    std::string bytes;
    for (size_t i = 0; i < line.chars.size(); ++i) {
      // Blanks added in front have no place in the source, so they are reported at the line's own
      // start. With 4 added blanks, indexes 0 to 4 give source_column and index 6 gives
      // source_column + 2.
      int from_start = static_cast<int>(i) - line.added_blanks;
      TextPos pos{line.source_line, line.source_column + (from_start > 0 ? from_start : 0)};
      CodeChar(line.chars[i], pos, &bytes);
    }
    doc_.lines.push_back(std::move(bytes));
  }

  CodedDocument Finish() {
    // Has to precede the move, as it reads doc_. The move leaves the Coder spent, so Finish is for
    // one call.
    CheckLimits();
    return std::move(doc_);
  }

 private:
  void CodeChar(char32_t c, TextPos pos, std::string* bytes) {
    // Tested before IsControl, which would reject a tab. Tabs get no cell and no entry in
    // first_seen.
    if (c == '\t') {
      bytes->push_back('\t');
      return;
    }
    if (IsControl(c)) {
      throw ToolError(
          file_, pos,
          "control character " + DescribeChar(c) + " cannot be shown by the viewer; remove it");
    }
    // emplace keeps an existing entry, so the position stays that of the first appearance.
    // CheckLimits needs the entry for each coded character, because it looks them up with at().
    doc_.first_seen.emplace(c, pos);
    if (widths_.IsWide(c)) {
      AppendGlyph(c, bytes);
    } else {
      bytes->push_back(static_cast<char>(CellOf(c)));
    }
  }

  void AppendGlyph(char32_t c, std::string* bytes) {
    auto [it, is_new] = glyph_of_.emplace(c, static_cast<int>(doc_.glyph_chars.size()));
    if (is_new) doc_.glyph_chars.push_back(c);
    // Past the limit the codes are never written; CheckLimits reports them.
    if (it->second >= payload::kMaxGlyphs) return;
    payload::GlyphCode code = payload::GlyphCodeOf(it->second);
    bytes->push_back(static_cast<char>(code.lead));
    bytes->push_back(static_cast<char>(code.trail));
  }

  uint8_t CellOf(char32_t c) {
    auto found = byte_of_.find(c);
    if (found != byte_of_.end()) return found->second;
    // The n-th extra character takes the n-th free byte. Characters beyond the supply are still
    // added, so that the error can give the full count, and are remembered with byte 0 so that
    // each counts once.
    extra_chars_.push_back(c);
    // Past the free cells the byte is never written; CheckLimits reports it.
    uint8_t b = extra_chars_.size() <= free_.size() ? free_[extra_chars_.size() - 1] : 0;
    if (b != 0) doc_.cell_chars[b] = c;
    byte_of_[c] = b;
    return b;
  }

  void CheckLimits() const {
    if (doc_.glyph_chars.size() > static_cast<size_t>(payload::kMaxGlyphs)) {
      // Indexes start at 0, so the entry at kMaxGlyphs is the first one without a code.
      char32_t first_over = doc_.glyph_chars[payload::kMaxGlyphs];
      throw ToolError(file_, doc_.first_seen.at(first_over),
                      "the document uses " + std::to_string(doc_.glyph_chars.size()) +
                          " distinct double-width characters; a payload holds at most " +
                          std::to_string(payload::kMaxGlyphs) + ", and " +
                          DescribeChar(first_over) + " here is the first beyond that");
    }
    if (extra_chars_.size() > free_.size()) {
      char32_t first_over = extra_chars_[free_.size()];
      throw ToolError(file_, doc_.first_seen.at(first_over),
                      "the document uses " + std::to_string(extra_chars_.size()) +
                          " distinct single-width characters beyond ASCII; the font has " +
                          std::to_string(free_.size()) + " free cells, and " +
                          DescribeChar(first_over) + " here is the first without one");
    }
  }

  std::string file_;
  const CharWidths& widths_;
  std::vector<uint8_t> free_;
  CodedDocument doc_;
  std::map<char32_t, int> glyph_of_;
  std::map<char32_t, uint8_t> byte_of_;
  std::vector<char32_t> extra_chars_;  // single-width characters without a fixed cell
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

CodedDocument CodeDocument(const std::vector<DocumentLine>& lines, int version,
                           const std::string& file, const CharWidths& widths) {
  Coder coder(version, file, widths);
  for (const DocumentLine& line : lines) coder.CodeLine(line);
  return coder.Finish();
}

}  // namespace makedoc
