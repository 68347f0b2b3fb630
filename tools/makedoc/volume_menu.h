// volume_menu.h — the menu of a work cut into volumes: NAME.EXE beside
// NAME1.EXE, NAME2.EXE, ..., the menu program (menu110.exe or menu130.exe)
// followed by a payload whose text is the table of contents, one line a
// volume: its number and its first heading, or its first line that is not
// blank.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "makedoc/line_layout.h"
#include "makedoc/options.h"
#include "makedoc/volumes.h"

namespace makedoc {

// Memory the menu keeps while a volume runs, which each volume's budget
// gives up: its block (prefix, image, zeroed data and stack, as its MZ
// header states) and kMenuEnvironmentBytes for its environment block and
// the control blocks of both.
constexpr uint32_t kMenuEnvironmentBytes = 1024;
uint32_t MenuKeptBytes(const std::vector<uint8_t>& menu_stub);

// The entries, " 3  第三回 ...": the number right-aligned to the widest,
// the text cut to leave the row's last column blank, and cut before a
// character for which the menu of `version` has no glyph or cell left
// (`cut_from`: the first volume so cut, 1-based; 0 for none). `headings`
// may be empty (no line is one).
std::vector<DocumentLine> MenuEntries(const std::vector<DocumentLine>& lines,
                                      const std::vector<Volume>& volumes,
                                      const std::vector<bool>& headings, const CharWidths& widths,
                                      int version, size_t* cut_from);

// The warning for entries cut so, from volume `cut_from` on.
std::string MenuCutShort(size_t cut_from);

// The menu program --split writes in front of the volumes, for the version
// of `o`; empty without --split or with --no-menu. The volumes' budget in
// `limits` gives up what the menu keeps.
std::vector<uint8_t> MenuProgram(const Options& o, Limits* limits);

// The menu program of a version: the first that exists of ../dos/menuNNN.exe
// beside the running program and the build's. Throws ToolError.
std::string FindMenu(int version);

}  // namespace makedoc
