// recover.cpp — the text's bytes read as the viewer reads them (TAB, cells,
// glyph codes by the version's pairing rule), each distinct cell and glyph
// recognised once and kept for every use.
#include <map>

#include "recovery/recover.h"

namespace recovery {
namespace {

class Reader {
 public:
  Reader(const docfile::Document& doc, const Recogniser& r, Recovered* out)
      : doc_(doc), r_(r), out_(out) {}

  std::u32string Line(const std::string& bytes, size_t number) {
    std::u32string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
      uint8_t b = (uint8_t)bytes[i];
      bool has_next = i + 1 < bytes.size();
      bool pairs = IsLeadByte(b) && has_next &&
                   (doc_.version == 110 || IsLeadByte((uint8_t)bytes[i + 1]));
      if (pairs) {
        line += Glyph(b, (uint8_t)bytes[i + 1], number, line.size() + 1);
        ++i;
      } else {
        line += Cell(b, number, line.size() + 1);
      }
    }
    return line;
  }

 private:
  char32_t Count(char32_t c, const Match* m) {
    ++out_->characters;
    if (c == kReplacement) ++out_->replaced;
    else if (m && !m->exact) ++out_->approximate;
    return c;
  }

  char32_t Cell(uint8_t b, size_t line, size_t column) {
    // ASCII and the help screen's arrows keep their cells in every payload.
    if (b == '\t' || (b >= 0x20 && b < 0x7F)) return Count(b, nullptr);
    if (b == docfile::kUpArrowCell) return Count(docfile::kUpArrow, nullptr);
    if (b == docfile::kDownArrowCell) return Count(docfile::kDownArrow, nullptr);
    auto seen = cells_.find(b);
    if (seen == cells_.end())
      seen = cells_.emplace(b, Recognise(false, b, BitsOf(doc_.CellBitmap(b).data(), 1), line, column))
                 .first;
    return Count(seen->second.c ? seen->second.c : kReplacement, &seen->second);
  }

  char32_t Glyph(uint8_t lead, uint8_t trail, size_t line, size_t column) {
    if (!IsLeadByte(trail)) return Count(kReplacement, nullptr);  // 1.10 pairs any byte
    unsigned index = (lead - kFirstLeadByte) * kCodesPerLead + (trail - kFirstLeadByte);
    if (index >= doc_.glyphs_read) return Count(kReplacement, nullptr);
    auto seen = glyphs_.find(index);
    if (seen == glyphs_.end())
      seen = glyphs_
                 .emplace(index, Recognise(true, index, BitsOf(doc_.GlyphBitmap(index).data(), 2),
                                           line, column))
                 .first;
    return Count(seen->second.c ? seen->second.c : kReplacement, &seen->second);
  }

  Match Recognise(bool wide, unsigned id, const Bits& bits, size_t line, size_t column) {
    Match m = (wide ? r_.wide : r_.narrow)->Best(bits, r_.threshold);
    if (!m.exact) out_->doubts.push_back(Doubt{wide, id, line, column, m});
    return m;
  }

  const docfile::Document& doc_;
  const Recogniser& r_;
  Recovered* out_;
  std::map<uint8_t, Match> cells_;
  std::map<unsigned, Match> glyphs_;
};

}  // namespace

Recovered RecoverText(const docfile::Document& doc, const Recogniser& recogniser) {
  Recovered out;
  Reader reader(doc, recogniser, &out);
  docfile::Lines lines = docfile::SplitLines(doc);
  for (size_t i = 0; i < lines.lines.size(); ++i)
    out.lines.push_back(reader.Line(lines.lines[i], i + 1));
  out.trailing = reader.Line(lines.trailing, lines.lines.size() + 1);
  return out;
}

}  // namespace recovery
