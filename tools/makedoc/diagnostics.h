// diagnostics.h — how makedoc reports: errors that end a conversion and
// warnings that do not, each naming the file, line and column concerned.
#pragma once
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

namespace makedoc {

// A place in an input file; 0 stands for "not known" (no line, or no column).
struct TextPos {
  int line = 0;
  int column = 0;
};

// "file:line:column", or shorter when the line or the column is not known.
std::string Where(const std::string& file, TextPos pos = {});

// Ends the conversion. `where` is empty for errors of no particular file.
class ToolError : public std::runtime_error {
 public:
  ToolError(std::string where, const std::string& message)
      : std::runtime_error(message), where_(std::move(where)) {}
  const std::string& Location() const { return where_; }

 private:
  std::string where_;
};

// "where: warning: message" on its own line.
void Warn(std::ostream& err, const std::string& where, const std::string& message);

// A character as a reader recognises it: U+4E2D '中'.
std::string DescribeChar(char32_t c);
std::string EncodeUtf8(char32_t c);

}  // namespace makedoc
