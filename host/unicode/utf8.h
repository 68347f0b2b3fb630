// utf8.h — characters as the tools write them: UTF-8, and as a message
// names one. Host side only.
#pragma once
#include <string>

namespace unicode {

std::string EncodeUtf8(char32_t c);
// The characters of well-formed UTF-8 (data files the tools ship or read);
// a malformed sequence is skipped a byte at a time, not checked further.
std::u32string DecodeUtf8(const std::string& utf8);
// A character as a reader recognises it: U+4E2D '中'.
std::string DescribeChar(char32_t c);

}  // namespace unicode
