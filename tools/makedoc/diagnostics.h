// diagnostics.h — how makedoc reports: errors that end a conversion and
// warnings that do not, each naming the file, line and column concerned.
#pragma once
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/errors.h"

namespace makedoc {

// A place in an input file; 0 stands for "not known" (no line, or no column).
struct TextPos {
  int line = 0;
  int column = 0;
};

// "file:line:column", or shorter when the line or the column is not known.
std::string Where(const std::string& file, TextPos pos = {});

// Ends the conversion. `where` is empty for errors of no particular file.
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
  int Errors() const { return errors_; }
  // Writes what was collected and forgets it.
  void Flush(std::ostream& err);

 private:
  struct Note {
    TextPos pos;
    std::string text;
  };
  std::vector<Note> notes_;
  int errors_ = 0;
};

// A character as a reader recognises it: U+4E2D '中'.
std::string DescribeChar(char32_t c);
std::string EncodeUtf8(char32_t c);

}  // namespace makedoc
