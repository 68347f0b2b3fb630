// volume_menu.cpp — the table of contents of the volumes and the memory
// the menu keeps while one of them runs.
#include "makedoc/volume_menu.h"

#include <algorithm>
#include <unordered_set>

#include "chapters/chapters.h"
#include "makedoc/char_coding.h"
#include "docfile/docfile.h"
#include "makedoc/file_access.h"
#include "makedoc/makedoc.h"
#include "payload/format.h"

namespace makedoc {
namespace {

constexpr uint32_t kParaBytes = 16;
constexpr uint32_t kPrefixBytes = 256;

bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

std::u32string Trimmed(const LineChars& line) {
  std::u32string chars = line.str();
  size_t a = 0, b = chars.size();
  while (a < b && IsBlank(chars[a])) ++a;
  while (b > a && IsBlank(chars[b - 1])) --b;
  std::u32string t = chars.substr(a, b - a);
  std::replace(t.begin(), t.end(), U'\t', U' ');
  return t;
}

// The first heading of the volume, else its first line that is not blank.
std::u32string EntryText(const std::vector<DocumentLine>& lines, const Volume& v,
                         const std::vector<bool>& headings) {
  for (size_t i = v.first; i < v.end && i < headings.size(); ++i)
    if (headings[i]) return Trimmed(lines[i].chars);
  for (size_t i = v.first; i < v.end; ++i) {
    std::u32string t = Trimmed(lines[i].chars);
    if (!t.empty()) return t;
  }
  return U"";
}

// The glyphs and free cells the menu's own payload has for its entries'
// characters. A work of many volumes whose headings use more distinct
// characters than one payload draws keeps its menu: the entries that would
// pass it end before the first character without room.
class MenuRoom {
 public:
  MenuRoom(const CharWidths& widths, int version)
      : widths_(widths), free_cells_(FreeCellBytes(version).size()) {}

  // Whether c can be drawn, taking its glyph or cell if it is new.
  bool Take(char32_t c) {
    if (c < 0x7F) return true;  // ASCII keeps its own cells
    bool wide = widths_.IsWide(c);
    std::unordered_set<char32_t>& taken = wide ? glyphs_ : cells_;
    if (taken.count(c)) return true;
    if (taken.size() >= (wide ? payload::kMaxGlyphs : free_cells_)) return false;
    taken.insert(c);
    return true;
  }

 private:
  const CharWidths& widths_;
  size_t free_cells_;
  std::unordered_set<char32_t> glyphs_, cells_;
};

}  // namespace

uint32_t MenuKeptBytes(const std::vector<uint8_t>& menu_stub) {
  docfile::Image header = docfile::ReadImage(menu_stub);
  uint32_t image = header.bytes - header.header_paras * kParaBytes;
  uint32_t block = kPrefixBytes + (image + kParaBytes - 1) / kParaBytes * kParaBytes +
                   header.min_alloc_paras * kParaBytes;
  return block + kMenuEnvironmentBytes;
}

std::vector<DocumentLine> MenuEntries(const std::vector<DocumentLine>& lines,
                                      const std::vector<Volume>& volumes,
                                      const std::vector<bool>& headings, const CharWidths& widths,
                                      int version, size_t* cut_from) {
  std::vector<DocumentLine> entries;
  MenuRoom room(widths, version);
  *cut_from = 0;
  for (size_t k = 0; k < volumes.size(); ++k) {
    std::string lead = chapters::MenuEntryLead(k + 1, volumes.size());
    std::u32string chars(lead.begin(), lead.end());
    int column = LineWidth(chars, widths);
    for (char32_t c : EntryText(lines, volumes[k], headings)) {
      int next = NextColumn(column, c, widths);
      if (next > chapters::kMenuEntryColumns) break;
      if (!room.Take(c)) {
        if (!*cut_from) *cut_from = k + 1;
        break;
      }
      chars.push_back(c);
      column = next;
    }
    DocumentLine entry;
    entry.chars = chars;
    entry.source_line = lines[volumes[k].first].source_line;
    entries.push_back(entry);
  }
  return entries;
}

std::string MenuCutShort(size_t cut_from) {
  return "the volumes' headings use more distinct characters than the menu's payload can draw; "
         "from volume " + std::to_string(cut_from) +
         " on, an entry ends before the first character without a glyph or cell of its own";
}

std::vector<uint8_t> MenuProgram(const Options& o, Limits* limits) {
  if (!o.split || o.no_menu) return {};
  std::vector<uint8_t> menu = ReadStub(FindMenu(o.version), o.version);
  limits->budget_bytes -= std::min(limits->budget_bytes, MenuKeptBytes(menu));
  return menu;
}

std::string FindMenu(int version) { return FindDosProgram("menu" + std::to_string(version) + ".exe"); }

}  // namespace makedoc
