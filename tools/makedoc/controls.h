// controls.h — the control characters of real text files: a DOS
// end-of-file mark, colour escapes of terminal texts, stray control codes.
#pragma once
#include <string>
#include <vector>

namespace makedoc {

constexpr char32_t kDosEndOfFile = 0x1A;

// Drops a DOS end-of-file mark (Ctrl-Z) that ends the text, and what
// follows it when that is only line ends.
void DropEndOfFileMark(std::u32string* text);

// With `strip`, removes ANSI escape sequences (ESC [ ... final byte) and
// every other control character but tab and form feed (line ends are gone
// already). Without it, a control character is an error: the ToolError
// names every line that holds one, with the count and the first columns.
void HandleControls(std::vector<std::u32string>* lines, bool strip, const std::string& file);

}  // namespace makedoc
