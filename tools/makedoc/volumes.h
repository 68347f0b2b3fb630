// volumes.h — the limits a document must keep to open on a PC, checked
// before anything is written, and the cutting of a long text into volumes
// that each keep them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "makedoc/char_width.h"
#include "makedoc/line_layout.h"
#include "makedoc/needed_chars.h"

namespace makedoc {

// What a document executable needs of a DOS PC, measured against what the
// viewer stub and its loader do.
struct Limits {
  int version = 130;
  size_t max_lines = 0;       // lines the viewer shows
  size_t max_text_bytes = 0;  // 1.10: one block of a 16-bit size; 1.30: 20 blocks
  size_t max_glyphs = 0;      // distinct double-width characters
  size_t free_cells = 0;      // distinct single-width characters beyond ASCII
  uint32_t stub_paras = 0;    // prefix, image, data and stack of the stub
  uint32_t budget_bytes = 0;  // conventional memory the document may take
};

// Conventional memory that DOS leaves free with nothing resident, less a
// margin (KB of 1024 bytes); the README tells how it was found.
constexpr uint32_t kDefaultMemoryKb = 600;

// Limits for the stub (its MZ header gives its memory) and the budget.
Limits LimitsFor(int version, const std::vector<uint8_t>& stub, uint32_t memory_kb);

// Bytes of conventional memory the document takes on DOS: the stub and
// what the loader allocates (font, glyphs, text; 1.10 also the page it saves
// for help or the shell), each block rounded to paragraphs.
uint32_t MemoryNeeded(const Limits& limits, size_t glyphs, size_t text_bytes);

// For a character, the others a volume holding it must hold as well, in its
// kind (glyphs for a double-width one, cells for a single-width one): the
// look-alikes doctext prefers to it, no text of the volume needing them.
using Companions = std::unordered_map<char32_t, std::vector<char32_t>>;

// Document lines [first, end) of one executable.
struct Volume {
  size_t first = 0;
  size_t end = 0;
};

// Without `split`, one volume holding every line, or a ToolError naming
// the first limit the text goes past and the line where it does. With it,
// volumes cut at line ends, each within every limit; a ToolError only for a
// line too big on its own. A volume that cannot take the next line ends
// before the last chapter heading (`headings`, one flag a line, may be
// empty) that leaves it at least half of what a limit allows (lines, text
// bytes, memory or distinct double-width characters, whichever it is
// nearest), else after a blank line near the end, else where it is full.
// `needed`, when given, gets the characters the lines need drawn. With
// `companions`, a volume counts those of each of its characters too, where
// they fit beside a line that would fit alone.
std::vector<Volume> PlanVolumes(const std::vector<DocumentLine>& lines, const Limits& limits,
                                const CharWidths& widths, bool split, const std::string& file,
                                const std::vector<bool>& headings = {},
                                NeededChars* needed = nullptr,
                                const Companions* companions = nullptr);

// NAME1.EXE, NAME2.EXE, ... beside `output`, the base shortened so that
// each name stays within DOS's eight characters.
std::vector<std::string> VolumeNames(const std::string& output, size_t count);

// Whether the last part of a path is a name DOS can hold: at most eight
// characters, a dot and three, of those DOS allows.
bool IsDosName(const std::string& path);

// "1.10" or "1.30", as the messages name a viewer version.
std::string VersionName(int version);

}  // namespace makedoc
