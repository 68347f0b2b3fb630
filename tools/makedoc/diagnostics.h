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
  // What the conversion did that a reader may want to know: "note:".
  void Note(const std::string& file, TextPos pos, const std::string& message);
  // The error that ended the conversion: in line order when it has a line,
  // else after everything else.
  void Fail(const ToolError& error);
  // Writes what was collected and forgets it.
  void Flush(std::ostream& err);

 private:
  struct Entry {
    TextPos pos;
    std::string text;
  };
  std::vector<Entry> notes_;
};

// Notes of one kind, told at most kShownPerKind at a time: a coloured text
// would otherwise bury the way out under thousands of lines. The notes go to
// the report in line order; after the tenth, one line counts the rest and
// names the way out again.
class NoteFlood {
 public:
  static constexpr size_t kShownPerKind = 10;
  // `rest` follows the count in the closing line: "and 42" + rest.
  NoteFlood(std::string file, bool errors, std::string rest)
      : file_(std::move(file)), errors_(errors), rest_(std::move(rest)) {}
  void Add(TextPos pos, std::string message) { notes_.push_back({pos, std::move(message)}); }
  size_t Count() const { return notes_.size(); }
  // Hands the notes to `report` and forgets them.
  void Finish(Report* report);

 private:
  struct Item {
    TextPos pos;
    std::string message;
  };
  std::string file_;
  bool errors_;
  std::string rest_;
  std::vector<Item> notes_;
};

}  // namespace makedoc
