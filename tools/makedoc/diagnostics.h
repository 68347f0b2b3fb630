// diagnostics.h — how makedoc reports: errors that end a conversion and
// warnings that do not, each naming the file, line and column concerned.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "errors/tool_error.h"
#include "unicode/utf8.h"

namespace makedoc {

using errors::TextPos;
using errors::ToolError;
using errors::Where;
using unicode::DescribeChar;
using unicode::EncodeUtf8;

// "where: warning: message" on its own line.
void Warn(std::ostream& err, const std::string& where, const std::string& message);

// Warnings and errors of one conversion, told in the order of the lines
// they concern (those of no line first), whatever stage found them.
class Report {
 public:
  void Warn(const std::string& file, TextPos pos, const std::string& message);
  void Error(const std::string& file, TextPos pos, const std::string& message);
  // The error that ended the conversion: in line order when it has a line,
  // else after everything else.
  void Fail(const ToolError& error);
  // Writes what was collected and forgets it.
  void Flush(std::ostream& err);

 private:
  struct Note {
    TextPos pos;
    std::string text;
  };
  std::vector<Note> notes_;
};

}  // namespace makedoc
