// diagnostics.cpp — formatting of error and warning locations.
#include "makedoc/diagnostics.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace makedoc {

std::string Where(const std::string& file, TextPos pos) {
  std::string where = file;
  if (pos.line > 0) where += ":" + std::to_string(pos.line);
  if (pos.line > 0 && pos.column > 0) where += ":" + std::to_string(pos.column);
  return where;
}

void Warn(std::ostream& err, const std::string& where, const std::string& message) {
  err << (where.empty() ? "makedoc" : where) << ": warning: " << message << '\n';
}

ToolError::ToolError(const std::string& file, TextPos pos, const std::string& message)
    : std::runtime_error(message), where_(Where(file, pos)), pos_(pos) {}

void Report::Fail(const ToolError& error) {
  std::string where = error.Location().empty() ? "makedoc" : error.Location();
  TextPos pos = error.Pos().line > 0 ? error.Pos() : TextPos{INT_MAX, 0};
  notes_.push_back(Entry{pos, where + ": error: " + error.what()});
  ++errors_;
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
  ++errors_;
}

void Report::Flush(std::ostream& err) {
  std::stable_sort(notes_.begin(), notes_.end(), [](const Entry& a, const Entry& b) {
    return a.pos.line != b.pos.line ? a.pos.line < b.pos.line : a.pos.column < b.pos.column;
  });
  for (const Entry& n : notes_) err << n.text << '\n';
  notes_.clear();
}

void NoteFlood::Finish(Report* report) {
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
  if (notes_.size() > shown) {
    // Told right after the last one shown: the stable sort keeps it there.
    std::string more = "and " + std::to_string(notes_.size() - shown) + rest_;
    if (errors_)
      report->Error(file_, notes_[shown - 1].pos, more);
    else
      report->Warn(file_, notes_[shown - 1].pos, more);
  }
  notes_.clear();
}

std::string EncodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::string DescribeChar(char32_t c) {
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  // Control characters would disturb the message itself.
  bool printable = c >= 0x20 && c != 0x7F && (c < 0x80 || c >= 0xA0);
  return printable ? std::string(code) + " '" + EncodeUtf8(c) + "'" : std::string(code);
}

}  // namespace makedoc
