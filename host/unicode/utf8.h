// utf8.h — characters as the tools write them: UTF-8, and as a message
// names one. Host side only.
#pragma once
#include <string>

namespace unicode {

std::string EncodeUtf8(char32_t c);
// A character as a reader recognises it: U+4E2D '中'.
std::string DescribeChar(char32_t c);

}  // namespace unicode
