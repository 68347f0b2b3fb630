// text_decoder.h — turns the bytes of an input file, in any encoding iconv
// knows, into lines of Unicode characters.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace makedoc {

// Splits at LF, CR LF and CR; a line end at the very end opens no further
// line, so an empty file has no lines. A leading byte order mark is dropped.
// Throws ToolError naming the line and column of an invalid byte sequence;
// `file` is the name the messages give.
std::vector<std::u32string> DecodeLines(const std::vector<uint8_t>& bytes,
                                        const std::string& encoding, const std::string& file);

}  // namespace makedoc
