// diagnostics.cpp — warnings and errors told in line order.
#include "makedoc/diagnostics.h"

#include <algorithm>
#include <climits>

namespace makedoc {

void Warn(std::ostream& err, const std::string& where, const std::string& message) {
  err << (where.empty() ? "makedoc" : where) << ": warning: " << message << '\n';
}

void Report::Fail(const ToolError& error) {
  std::string where = error.Location().empty() ? "makedoc" : error.Location();
  TextPos pos = error.Pos().line > 0 ? error.Pos() : TextPos{INT_MAX, 0};
  notes_.push_back(Note{pos, where + ": error: " + error.what()});
}

void Report::Warn(const std::string& file, TextPos pos, const std::string& message) {
  std::string where = Where(file, pos);
  notes_.push_back(Note{pos, (where.empty() ? "makedoc" : where) + ": warning: " + message});
}

void Report::Error(const std::string& file, TextPos pos, const std::string& message) {
  std::string where = Where(file, pos);
  notes_.push_back(Note{pos, (where.empty() ? "makedoc" : where) + ": error: " + message});
}

void Report::Flush(std::ostream& err) {
  std::stable_sort(notes_.begin(), notes_.end(), [](const Note& a, const Note& b) {
    return a.pos.line != b.pos.line ? a.pos.line < b.pos.line : a.pos.column < b.pos.column;
  });
  for (const Note& n : notes_) err << n.text << '\n';
  notes_.clear();
}

}  // namespace makedoc
