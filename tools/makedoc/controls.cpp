// controls.cpp — end-of-file marks and control characters.
#include "makedoc/controls.h"

#include "makedoc/diagnostics.h"
#include "makedoc/line_layout.h"

namespace makedoc {
namespace {

// Cleans text in two steps: one trims an end-of-file mark from the whole text, the other scans
// lines already split for control characters. IsStrayControl decides in both modes which lines are
// touched. When stripping, such a line is rebuilt in place; otherwise the lines stay as they are
// and a listing grows until one ToolError reports them together.
constexpr char32_t kEscape = 0x1B;
constexpr char32_t kC1Csi = 0x9B;
constexpr size_t kColumnsShown = 5;

// Tab is a column stop and form feed a line end; both have a meaning.
bool IsStrayControl(char32_t c) {
  bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
  return control && c != '\t' && c != kFormFeed;
}

bool IsCsiFinal(char32_t c) { return c >= 0x40 && c <= 0x7E; }

// Removes ESC [ parameters final, C1 CSI parameters final, and strays.
std::u32string Stripped(const std::u32string& line) {
  std::u32string out;
  for (size_t i = 0; i < line.size(); ++i) {
    char32_t c = line[i];
    // An escape not followed by '[' is no sequence: it falls to the stray test below and goes
    // alone, so ESC c leaves "c".
    bool csi = (c == kEscape && i + 1 < line.size() && line[i + 1] == '[') || c == kC1Csi;
    if (csi) {
      // Steps past the introducer first, because '[' (0x5B) itself lies in the range of final
      // bytes and would end the scan at once. For ESC [ 3 1 m at index 0, i goes to 2 and stops at
      // 4, on the m. A sequence with no final byte takes the rest of the line with it.
      i += c == kEscape ? 2 : 1;
      while (i < line.size() && !IsCsiFinal(line[i])) ++i;
      continue;  // the final byte goes with the loop's ++i
    }
    if (!IsStrayControl(c)) out.push_back(c);
  }
  return out;
}

std::string ColumnList(const std::vector<int>& columns) {
  std::string list;
  for (size_t i = 0; i < columns.size() && i < kColumnsShown; ++i)
    list += (i ? ", " : "") + std::to_string(columns[i]);
  if (columns.size() > kColumnsShown) list += ", ...";
  return list;
}

}  // namespace

void DropEndOfFileMark(std::u32string* text) {
  size_t end = text->size();
  while (end > 0 && ((*text)[end - 1] == '\n' || (*text)[end - 1] == '\r')) --end;
  if (end > 0 && (*text)[end - 1] == kDosEndOfFile) text->resize(end - 1);
}

void HandleControls(std::vector<std::u32string>* lines, bool strip, const std::string& file) {
  std::string listing;
  size_t affected = 0, total = 0;
  for (size_t n = 0; n < lines->size(); ++n) {
    std::u32string& line = (*lines)[n];
    std::vector<int> columns;
    for (size_t i = 0; i < line.size(); ++i)
      if (IsStrayControl(line[i])) columns.push_back(static_cast<int>(i) + 1);
    // Sequences begin with ESC or 0x9B, both strays themselves, so a line without strays has
    // nothing to strip either.
    if (columns.empty()) continue;
    if (strip) {
      line = Stripped(line);
      // Leaves `affected` at zero, so that stripping ends in the plain return below and not in the
      // error.
      continue;
    }
    total += columns.size();
    ++affected;
    listing += "\n  " + Where(file, {static_cast<int>(n) + 1, columns[0]}) + ": " +
               std::to_string(columns.size()) + " (" + DescribeChar(line[columns[0] - 1]) +
               (columns.size() > 1 ? " first" : "") + "), at column" +
               (columns.size() > 1 ? "s " : " ") + ColumnList(columns);
  }
  if (affected == 0) return;
  throw ToolError(file,
                  std::to_string(total) + " control character" + (total > 1 ? "s" : "") +
                      " the viewer cannot show, in " + std::to_string(affected) + " line" +
                      (affected > 1 ? "s" : "") +
                      " (--strip-controls removes them and ANSI escape sequences):" + listing);
}

}  // namespace makedoc
