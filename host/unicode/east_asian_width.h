// east_asian_width.h — the width class of a character: double-width
// characters take two columns and a glyph; all others take one cell.
#pragma once

namespace unicode {

bool IsDoubleWidth(char32_t c);

}  // namespace unicode
