// diagnostics.cpp — warnings and errors told in line order.
#include "makedoc/diagnostics.h"

#include <algorithm>
#include <climits>

namespace makedoc {

// Written to the stream at once, so it takes no part in the ordering that Report::Flush gives its
// entries.
void Warn(std::ostream& err, const std::string& where, const std::string& message) {
  err << (where.empty() ? "makedoc" : where) << ": warning: " << message << '\n';
}

void Report::Fail(const ToolError& error) {
  std::string where = error.Location().empty() ? "makedoc" : error.Location();
  TextPos pos = error.Pos().line > 0 ? error.Pos() : TextPos{INT_MAX, 0};
  notes_.push_back(Entry{pos, where + ": error: " + error.what()});
}

void Report::Warn(const std::string& file, TextPos pos, const std::string& message) {
  std::string where = Where(file, pos);
  notes_.push_back(Entry{pos, (where.empty() ? "makedoc" : where) + ": warning: " + message});
}

void Report::Note(const std::string& file, TextPos pos, const std::string& message) {
  std::string where = Where(file, pos);
  notes_.push_back(Entry{pos, (where.empty() ? "makedoc" : where) + ": note: " + message});
}

void Report::Error(const std::string& file, TextPos pos, const std::string& message) {
  std::string where = Where(file, pos);
  notes_.push_back(Entry{pos, (where.empty() ? "makedoc" : where) + ": error: " + message});
}

void Report::Flush(std::ostream& err) {
  // Stable, so entries with equal line and column keep the order they were added in;
  // NoteFlood::Finish relies on this for its closing count.
  std::stable_sort(notes_.begin(), notes_.end(), [](const Entry& a, const Entry& b) {
    return a.pos.line != b.pos.line ? a.pos.line < b.pos.line : a.pos.column < b.pos.column;
  });
  for (const Entry& n : notes_) err << n.text << '\n';
  notes_.clear();
}

void NoteFlood::Finish(Report* report) {
  // Sorted before the cut, so the notes kept are the earliest in the file, not the first added.
  std::stable_sort(notes_.begin(), notes_.end(), [](const Item& a, const Item& b) {
    return a.pos.line != b.pos.line ? a.pos.line < b.pos.line : a.pos.column < b.pos.column;
  });
  size_t shown = std::min(notes_.size(), kShownPerKind);
  for (size_t i = 0; i < shown; ++i) {
    if (errors_)
      report->Error(file_, notes_[i].pos, notes_[i].message);
    else
      report->Warn(file_, notes_[i].pos, notes_[i].message);
  }
  // Holds only with more than ten notes, so shown is 10 and notes_[shown - 1] exists: 42 notes
  // give ten entries, then "and 32" plus rest_.
  if (notes_.size() > shown) {
    // Told right after the last one shown: the stable sort keeps it there.
    std::string more = "and " + std::to_string(notes_.size() - shown) + rest_;
    if (errors_)
      report->Error(file_, notes_[shown - 1].pos, more);
    else
      report->Warn(file_, notes_[shown - 1].pos, more);
  }
  // A second Finish then reports nothing twice.
  notes_.clear();
}

}  // namespace makedoc
