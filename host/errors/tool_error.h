// tool_error.h — the error that ends a tool's work, naming the file, line
// and column concerned. Host side only.
#pragma once
#include <string>
#include <utility>

#include "cli/errors.h"

namespace errors {

// A place in an input file; 0 stands for "not known" (no line, or no column).
struct TextPos {
  int line = 0;
  int column = 0;
};

// "file:line:column", or shorter when the line or the column is not known.
std::string Where(const std::string& file, TextPos pos = {});

// Ends the conversion. `where` is empty for errors of no particular file.
// One of the cli::Error kind, which every tool's exit path tells.
class ToolError : public cli::Error {
 public:
  ToolError(std::string where, const std::string& message)
      : cli::Error(std::move(where), message) {}
  // An error at a line of `file`: told among the warnings in line order.
  ToolError(const std::string& file, TextPos pos, const std::string& message);
  TextPos Pos() const { return pos_; }

 private:
  TextPos pos_;
};

}  // namespace errors
