// text_decoder.h — turns the bytes of an input file, in any encoding iconv
// knows, into lines of Unicode characters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "makedoc/byte_view.h"
#include "makedoc/diagnostics.h"
#include "makedoc/line_layout.h"

namespace makedoc {

// The encoding a file is read in: `given` unless it is empty, else UTF-16LE
// or UTF-16BE (or UTF-32 of either order) when the file starts with that
// byte order mark, else UTF-8.
std::string InputEncoding(ByteView bytes, const std::string& given);

struct DecodedText {
  std::vector<DocumentLine> lines;  // one for each line of the input
  // The DOS end-of-file mark (Ctrl-Z) the text ended at, line 0 when none,
  // the bytes after it that were left out, and whether those were only
  // padding (more marks, line ends, zeros).
  TextPos end_mark;
  size_t bytes_after_mark = 0;
  bool padding_after_mark = false;
};

// Decodes up to the first Ctrl-Z character (as DOS's TYPE and COPY /A read
// a text: after decoding, so that the byte 1A inside a UTF-16 code unit is
// no mark) and splits at LF, CR LF and CR; a line end at the very end opens
// no further line, so an empty file has no lines. A leading byte order mark
// is dropped. Throws ToolError naming the line and column of an invalid
// byte sequence; `file` is the name the messages give.
// `release`, when given, is told how many bytes from the start the decoder
// is done with, as it goes (the bytes must still read the same after it).
DecodedText DecodeText(ByteView bytes, const std::string& encoding, const std::string& file,
                       const std::function<void(size_t)>& release = {});
// The lines' characters alone.
std::vector<std::u32string> DecodeLines(ByteView bytes, const std::string& encoding,
                                        const std::string& file);

}  // namespace makedoc
