// controls.cpp — control characters: escape sequences, overstrike, strays.
#include "makedoc/controls.h"

#include <algorithm>

#include "makedoc/diagnostics.h"
#include "makedoc/line_layout.h"

namespace makedoc {
namespace {

constexpr char32_t kEscape = 0x1B;
constexpr char32_t kBackspace = 0x08;
constexpr char32_t kC1Csi = 0x9B;
constexpr size_t kColumnsShown = 5;
constexpr size_t kLinesShown = 10;

// Tab is a column stop and form feed a line end; both have a meaning.
bool IsStrayControl(char32_t c) {
  bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
  return control && c != '\t' && c != kFormFeed;
}

bool IsCsiFinal(char32_t c) { return c >= 0x40 && c <= 0x7E; }

// The letter an overstrike makes: an underline under a letter is the letter
// (either order), a letter struck over itself or another is the later one.
char32_t Overstruck(char32_t under, char32_t over) { return over == '_' ? under : over; }

// Where the CSI sequence starting at `i` of the n characters at `line` ends
// (one past its final byte). A terminal cancels a sequence at an ESC and
// starts the next there, so ESC [ ; ESC [ 3 4 ; 1 m is two sequences and
// leaves nothing behind.
template <class Char>
size_t CsiEnd(const Char* line, size_t n, size_t i) {
  i += line[i] == kEscape ? 2 : 1;
  while (i < n && line[i] != kEscape && !IsCsiFinal(line[i])) ++i;
  return i < n && line[i] != kEscape ? i + 1 : i;
}

// Removes escape sequences and strays from the n characters at `line`,
// resolving overstrikes as it goes, in place: what is kept never outruns
// what is read. Returns how many are kept.
template <class Char>
size_t Strip(Char* line, size_t n) {
  size_t kept = 0;
  for (size_t i = 0; i < n;) {
    char32_t c = line[i];
    if ((c == kEscape && i + 1 < n && line[i + 1] == '[') || c == kC1Csi) {
      i = CsiEnd(line, n, i);
      continue;
    }
    if (c == kBackspace) {
      // A double-width letter is struck over with two backspaces.
      size_t next = i;
      while (next < n && line[next] == kBackspace) ++next;
      bool overstrike = kept > 0 && next < n && !IsStrayControl(line[next]);
      if (overstrike) line[kept - 1] = static_cast<Char>(Overstruck(line[kept - 1], line[next]));
      i = overstrike ? next + 1 : next;
      continue;
    }
    if (!IsStrayControl(c)) line[kept++] = static_cast<Char>(c);
    ++i;
  }
  return kept;
}

std::string ColumnList(const std::vector<int>& columns) {
  std::string list;
  for (size_t i = 0; i < columns.size() && i < kColumnsShown; ++i)
    list += (i ? ", " : "") + std::to_string(columns[i]);
  if (columns.size() > kColumnsShown) list += ", ...";
  return list;
}

}  // namespace

void HandleControls(std::vector<DocumentLine>* lines, bool strip, const std::string& file) {
  std::string listing;
  size_t affected = 0, total = 0;
  for (size_t n = 0; n < lines->size(); ++n) {
    const LineChars& line = (*lines)[n].chars;
    if (!line.MayHoldControls()) continue;  // most lines of most texts
    if (strip) {
      bool any = line.WithChars([](const auto* p, size_t count) {
        return std::any_of(p, p + count, [](char32_t c) { return IsStrayControl(c); });
      });
      if (!any) continue;
      (*lines)[n].chars.Shorten([](auto* p, size_t count) { return Strip(p, count); });
      continue;
    }
    std::vector<int> columns;
    line.WithChars([&columns](const auto* p, size_t count) {
      for (size_t i = 0; i < count; ++i)
        if (IsStrayControl(p[i])) columns.push_back(static_cast<int>(i) + 1);
    });
    if (columns.empty()) continue;
    total += columns.size();
    if (++affected > kLinesShown) continue;
    listing += "\n  " + Where(file, {(*lines)[n].source_line, columns[0]}) + ": " +
               std::to_string(columns.size()) + " (" + DescribeChar(line[columns[0] - 1]) +
               (columns.size() > 1 ? " first" : "") + "), at column" +
               (columns.size() > 1 ? "s " : " ") + ColumnList(columns);
  }
  if (affected == 0) return;
  const char* fix =
      "--strip-controls removes them, with ANSI escape sequences, and reads backspace "
      "overstrike as the letters it makes";
  if (affected > kLinesShown) {
    listing += "\n  and " + std::to_string(affected - kLinesShown) + " more lines (" + fix + ")";
  }
  throw ToolError(file, std::to_string(total) + " control character" + (total > 1 ? "s" : "") +
                            " the viewer cannot show, in " + std::to_string(affected) + " line" +
                            (affected > 1 ? "s" : "") + " (" + fix + "):" + listing);
}

}  // namespace makedoc
