// status_line.cpp — the bottom text row: a ground that sets it off from the
// page, the label with its four-character number field, the F1 hint and the
// program's path. Core (both targets); draws through display/ only.
//
// With B the bottom of the screen geometry the ground lies on pixel row
// B - 16 (CGA, Hercules: a dotted line) or rows B - 16 to B - 1 (EGA, VGA:
// plane 1), and the text row has its top at B - 15.
#include "display/display.h"
#include "viewer/viewer.h"

namespace {

constexpr const char* kLabel = (kVersion == 110) ? "Line:[    ]   [F1]: Help   Filename: "
                                                 : "Rows:[    ]  [F1]: Help  Filename: ";
constexpr int16_t Cells(const char* s) { return *s ? (int16_t)(1 + Cells(s + 1)) : 0; }
constexpr int16_t kLabelCells = Cells(kLabel);  // 1.30: where the path begins
// The blanks between the brackets: "Line:[" and "Rows:[" are six cells.
constexpr int16_t kNumberColumn = (kVersion == 110) ? 6 * 8 : 6;
constexpr uint8_t kFieldChars = 4;
constexpr uint8_t kMaxStatusChars = 80;  // all that a row shows
constexpr uint8_t kLabelColour = 12;     // EGA/VGA: planes 2 and 3 over plane 1
constexpr uint8_t kNumberColour = 9;     // planes 0 and 3
uint8_t Append(char* text, uint8_t n, const char* s) {
  while (*s && n < kMaxStatusChars) text[n++] = *s++;
  return n;
}

}  // namespace

// The path follows the label in the label's colour. 1.30's texts end with
// NUL as the path does, so the two are drawn one after the other; 1.10's
// end with CR, so the path is copied behind the label first.
void DrawStatusLine() {
  const int16_t top = (int16_t)(Screen.bottom - 15);
  DrawGround((int16_t)(top - 1));
  if constexpr (kVersion == 130) {
    DrawNearText(0, top, kLabelColour, kLabel);
    DrawNearText(kLabelCells, top, kLabelColour, ProgramPath());
  } else {
    char text[kMaxStatusChars + 1];
    uint8_t n = Append(text, Append(text, 0, kLabel), ProgramPath());
    text[n] = kLineEnd;
    DrawNearText(0, top, kLabelColour, text);
  }
}

// Right-aligned in four characters with blanks in front, so that a shorter
// number covers every digit of a longer one. A number of more digits keeps
// its last four rather than write over the closing bracket.
void DrawStatusNumber(int16_t n) {
  char text[kFieldChars + 4];  // room for five digits and a sign in front of the field
  char* field = text + 3;
  field[kFieldChars] = kLineEnd;
  char* first = PutDecimal(field + kFieldChars, (uint16_t)(n < 0 ? -n : n));
  if (n < 0) *--first = '-';
  while (first > field) *--first = ' ';
  DrawNearText(kNumberColumn, (int16_t)(Screen.bottom - 15), kNumberColour, field);
}
