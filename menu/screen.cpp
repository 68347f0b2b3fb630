// screen.cpp — the menu's screen: a page of entries in the text rows, the
// entry under the bar drawn inverted, and a status line on the viewer's
// ground with the keys and the number of the chosen volume. Core (both
// targets); draws through display/ only, but for the bar, which inverts the
// bytes of a text row in the framebuffer.
#include "display/display.h"
#include "menu/menu.h"
#include "viewer/viewer.h"

int16_t MenuRows;
int16_t MenuChoice;
int16_t MenuTop;

namespace {

constexpr int16_t kRowPixels = 15;
constexpr uint8_t kEntryColour = 15;  // 1.30 blanks the rest of a row drawn in it
constexpr uint8_t kLabelColour = 12;  // EGA/VGA: as the viewer's status line
constexpr uint8_t kNumberColour = 9;
constexpr uint8_t kMessageColour = 14;
constexpr uint8_t kFieldChars = 4;
constexpr uint16_t kRowBytes = 80;
// The label names the program and its version ("Menu Ver 1.30"): the tools
// tell a menu from a viewer by it.
constexpr const char* kLabel = (kVersion == 110)
                                   ? "Volume:[    ] of       [Enter]: Read  [Esc]: Leave  Menu Ver 1.10"
                                   : "Volume:[    ] of       [Enter]: Read  [Esc]: Leave  Menu Ver 1.30";
constexpr int16_t kNumberCell = 8;   // behind "Volume:["
constexpr int16_t kCountCell = 17;   // behind "] of "
constexpr int16_t kMessageCell = 4;

// Horizontal positions as the version's display operations take them:
// pixels in 1.10, cells in 1.30.
int16_t X(int16_t cell) { return kVersion == 110 ? (int16_t)(cell * 8) : cell; }
constexpr int16_t kWholeRow = (kVersion == 110) ? 640 : 79;

int16_t StatusTop() { return (int16_t)(Screen.bottom - 15); }

// The bytes of text row `row` inverted: the bar, on and off again. The
// text area holds colour 15 or 0 in every plane, so plane 0 (what an
// EGA/VGA read returns after the mode set) inverted into all four is the
// inverse of the row. 15 pixel rows of 80 bytes.
void InvertRow(int16_t row) {
  if (!HasGraphicsMode() || row < 0 || row >= MenuRows) return;
  if (AdapterKind == kEga || AdapterKind == kVga) SetMapMask(15);  // sequencer map mask: all planes
  SetFs(WindowSegment());
  for (int16_t y = (int16_t)(row * kRowPixels); y < (row + 1) * kRowPixels; ++y) {
    const uint16_t o = RowOffset(AdapterKind, y);
    for (uint16_t i = 0; i < kRowBytes; ++i) WriteFs8((uint16_t)(o + i), (uint8_t)~ReadFs8((uint16_t)(o + i)));
  }
}

// A text of the program's, NUL-terminated, drawn from cell column `cell`
// with the version's line end behind it.
void DrawPlain(int16_t cell, int16_t y, uint8_t colour, const char* text) {
  char line[kRowBytes + 1];
  uint16_t n = 0;
  while (n + cell < kRowBytes && text[n]) line[n] = text[n], ++n;
  line[n] = kLineEnd;
  DrawNearText(X(cell), y, colour, line);
}

// Right-aligned in four characters with blanks in front.
void DrawNumber(int16_t cell, uint16_t n) {
  char text[kFieldChars + 1];
  text[kFieldChars] = 0;
  char* first = PutDecimal(text + kFieldChars, n);
  while (first > text) *--first = ' ';
  DrawPlain(cell, StatusTop(), kNumberColour, text);
}

void DrawMenuStatus() {
  DrawGround((int16_t)(StatusTop() - 1));
  DrawPlain(0, StatusTop(), kLabelColour, kLabel);
  DrawNumber(kCountCell, (uint16_t)EntryCount);
}

void DrawEntries() {
  ClearPixelRows(0, 0, kWholeRow, (int16_t)(kRowPixels * MenuRows - 1));
  FarPtr entry = EntryAt(MenuTop);
  for (int16_t r = 0; r < MenuRows && MenuTop + r <= EntryCount; ++r) {
    DrawTextLine(0, (int16_t)(r * kRowPixels), kEntryColour, entry);
    entry = NextEntry(entry);
  }
  if (EntryCount > 0) InvertRow((int16_t)(MenuChoice - MenuTop));
  DrawNumber(kNumberCell, (uint16_t)MenuChoice);
}

}  // namespace

char* Append(char* out, const char* text, char* end) {
  while (*text && out + 1 < end) *out++ = *text++;
  *out = 0;
  return out;
}

uint16_t TextLength(const char* text) {
  uint16_t n = 0;
  while (text[n]) ++n;
  return n;
}

void DrawMenu() {
  DrawMenuStatus();
  DrawEntries();
}

// Within the page the bar moves by two row inversions; past its edge the
// page follows so that the chosen entry is on it.
void MoveBar(int16_t choice) {
  if (choice == MenuChoice) return;
  int16_t top = MenuTop;
  if (choice < top) top = choice;
  if (choice >= top + MenuRows) top = (int16_t)(choice - MenuRows + 1);
  if (top == MenuTop) {
    InvertRow((int16_t)(MenuChoice - MenuTop));
    MenuChoice = choice;
    InvertRow((int16_t)(MenuChoice - MenuTop));
    DrawNumber(kNumberCell, (uint16_t)MenuChoice);
    return;
  }
  MenuTop = top;
  MenuChoice = choice;
  DrawEntries();
}

void ShowMessage(const char* first, const char* second) {
  const int16_t y = (int16_t)((MenuRows - 2) / 2 * kRowPixels);
  ClearPixelRows(0, (int16_t)(y - kRowPixels), kWholeRow, (int16_t)(y + 3 * kRowPixels - 1));
  DrawPlain(kMessageCell, y, kMessageColour, first);
  DrawPlain(kMessageCell, (int16_t)(y + kRowPixels), kMessageColour, second);
  WaitForKey();
  DrawEntries();
}

int16_t ChoiceAfter(uint16_t key, int16_t choice, int16_t count, int16_t rows) {
  int32_t c = choice;
  switch (key) {
    case kKeyUp: c -= 1; break;
    case kKeyDown: c += 1; break;
    case kKeyPgUp: c -= rows; break;
    case kKeyPgDn: c += rows; break;
    case kKeyHome: c = 1; break;
    case kKeyEnd: c = count; break;
    default: return choice;
  }
  if (c > count) c = count;
  if (c < 1) c = 1;
  return (int16_t)c;
}
