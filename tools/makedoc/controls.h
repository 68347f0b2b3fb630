// controls.h — the control characters of real text files: colour escapes
// of terminal texts, backspace overstrike of formatted manual pages, stray
// control codes. (A DOS end-of-file mark ends the text as it is decoded.)
#pragma once
#include <string>
#include <vector>

#include "makedoc/line_layout.h"

namespace makedoc {

constexpr char32_t kDosEndOfFile = 0x1A;

// With `strip`, reads the lines as a terminal shows them: ANSI escape
// sequences (ESC [ ... final byte; an ESC inside one ends it and starts the
// next) are removed, a backspace between two characters leaves the one the
// overstrike makes (N BS N bold, _ BS x underlined: N and x), and every other
// control character but tab and form feed is removed (line ends are gone
// already). Without it, a control character is an error: the ToolError
// names the lines that hold one (the first ten, then a count), with the
// count and the first columns.
void HandleControls(std::vector<DocumentLine>* lines, bool strip, const std::string& file);

}  // namespace makedoc
