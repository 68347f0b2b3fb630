// needed_chars.h — the characters a whole text needs drawn, gathered as its
// volumes are planned: the walk over every character that the plan makes
// anyway tells them too.
#pragma once
#include <unordered_map>
#include <vector>

#include "makedoc/diagnostics.h"

namespace makedoc {

// The single-width ones with a cell of their own (ASCII's and the help
// screen's arrows among them) and the double-width ones, each once, in
// order of first appearance.
struct NeededChars {
  std::vector<char32_t> narrow;
  std::vector<char32_t> wide;
  std::unordered_map<char32_t, TextPos> first_seen;  // none for the viewer's own arrows
};

}  // namespace makedoc
