// tool_error.h — the error that ends a tool's work, naming the file, line
// and column concerned. Host side only.
#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace errors {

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
  // An error at a line of `file`: told among the warnings in line order.
  ToolError(const std::string& file, TextPos pos, const std::string& message);
  const std::string& Location() const { return where_; }
  TextPos Pos() const { return pos_; }

 private:
  std::string where_;
  TextPos pos_;
};

}  // namespace errors
