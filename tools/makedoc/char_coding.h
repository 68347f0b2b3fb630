// char_coding.h — what each character of the document becomes in the
// payload: a glyph code for a double-width character, numbered in order of
// first appearance; a byte value with its own font cell for the others.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "docfile/docfile.h"
#include "makedoc/code_point_table.h"
#include "makedoc/diagnostics.h"
#include "makedoc/line_layout.h"

namespace makedoc {

using docfile::kDownArrow;
using docfile::kDownArrowCell;
using docfile::kUpArrow;
using docfile::kUpArrowCell;

struct CodedDocument {
  // The payload's text: every line in payload coding, each ended as its
  // version ends lines (payload::EncodeText's form), made in one buffer.
  std::vector<uint8_t> text;
  size_t line_count = 0;
  std::vector<char32_t> glyph_chars;       // glyph index -> character
  std::array<char32_t, 256> cell_chars{};  // byte value -> character of its cell; 0: blank

  // Whether the text's coding gave c a glyph, or a cell of the font.
  bool CodedAsGlyph(char32_t c) const { return codes.Get(c) < 0; }
  bool CodedAsCell(char32_t c) const { return codes.Get(c) > 0 && c != '\t'; }
  // Each character's code as the coding gave it: a cell byte + 1, or minus
  // the two bytes of its glyph code; 0 for a character the text lacks.
  CodePointTable<int32_t> codes;
};

// The byte values a version leaves free for single-width characters beyond
// ASCII, in the order they are handed out.
std::vector<uint8_t> FreeCellBytes(int version);

// The characters every payload draws from the same cells (printable ASCII;
// the arrows only ever from theirs), and the tab, which no cell draws:
// never given a free cell, never a look-alike.
bool HasFixedCell(char32_t c);

// Throws ToolError for a control character the viewer cannot show, for more
// distinct double-width characters than a payload holds, and for more
// distinct single-width characters than there are free cells.
CodedDocument CodeDocument(const std::vector<DocumentLine>& lines, int version,
                           const std::string& file, const CharWidths& widths = Utf8Widths());
// The lines [first, end) of a text, one volume. `earlier`, when given, is
// the coding of the volume before, whose table of codes this one takes and
// clears: a text of hundreds of volumes then codes them all in one table,
// warm in the cache, instead of allocating one a volume.
CodedDocument CodeDocument(const DocumentLine* first, const DocumentLine* end, int version,
                           const std::string& file, const CharWidths& widths,
                           CodedDocument* earlier = nullptr);

}  // namespace makedoc
