// missing_box.cpp — a frame two rows in from the top and bottom of the cell.
#include "glyphs/missing_box.h"

#include <cstddef>

namespace glyphs {

std::vector<uint8_t> MissingBox(int row_bytes) {
  constexpr int kRows = 15;
  std::vector<uint8_t> rows(static_cast<size_t>(kRows * row_bytes), 0);
  for (int r = 2; r <= 12; ++r) {
    bool edge = r == 2 || r == 12;
    uint8_t* row = &rows[static_cast<size_t>(r * row_bytes)];
    if (row_bytes == 1) {
      row[0] = edge ? 0x7E : 0x42;
    } else {
      row[0] = edge ? 0x3F : 0x20;
      row[1] = edge ? 0xFC : 0x04;
    }
  }
  return rows;
}

}  // namespace glyphs
