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
#include "makedoc/diagnostics.h"
#include "makedoc/line_layout.h"

namespace makedoc {

using docfile::kDownArrow;
using docfile::kDownArrowCell;
using docfile::kUpArrow;
using docfile::kUpArrowCell;

struct CodedDocument {
  std::vector<std::string> lines;          // payload coding, without line ends
  std::vector<char32_t> glyph_chars;       // glyph index -> character
  std::array<char32_t, 256> cell_chars{};  // byte value -> character of its cell; 0: blank
};

// The byte values a version leaves free for single-width characters beyond
// ASCII, in the order they are handed out.
std::vector<uint8_t> FreeCellBytes(int version);

// Throws ToolError for a control character the viewer cannot show, for more
// distinct double-width characters than a payload holds, and for more
// distinct single-width characters than there are free cells.
CodedDocument CodeDocument(const std::vector<DocumentLine>& lines, int version,
                           const std::string& file, const CharWidths& widths = Utf8Widths());
// The lines [first, end) of a text, one volume.
CodedDocument CodeDocument(const DocumentLine* first, const DocumentLine* end, int version,
                           const std::string& file, const CharWidths& widths);

}  // namespace makedoc
