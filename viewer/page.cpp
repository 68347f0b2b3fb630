// page.cpp — the page of text on the screen: drawing the page for PageEnd,
// and how 1.10 follows a navigation key at once (a scroll and one line for a
// one-line move, a cleared and redrawn page for the others). Core (both
// targets).
//
// The page for PageEnd holds lines max(1, PageEnd - PageRows) to PageEnd - 1,
// the first in text row 0. Only entries 1 to LineCount of the line index are
// ever read, whatever PageEnd holds.
#include "display/display.h"
#include "payload/payload.h"
#include "viewer/viewer.h"

int16_t PageRows;
int16_t PageEnd;
int16_t DrawnEnd;
int16_t ShownEnd;

namespace {

constexpr int16_t kRowPixels = 15;  // pixel rows of a text row
constexpr uint8_t kPageColour = 15;

// Lines k (1 or more) to end - 1 at the first column of consecutive text
// rows, the first from pixel row y; a number past the document's last line
// is skipped.
void DrawLines(int k, int end, int16_t y) {
  for (; k < end; ++k, y = (int16_t)(y + kRowPixels))
    if (k <= LineCount) DrawTextLine(0, y, kPageColour, LineIndex[k]);
}

// The lines of the page for PageEnd over whatever the text area holds. A
// 1.30 line in colour 15 blanks the rest of its row, so nothing needs
// clearing there first; 1.10 callers clear before.
void DrawPageLines() {
  int first = PageEnd - PageRows;
  if (first < 1) first = 1;
  DrawLines(first, PageEnd, 0);
}

}  // namespace

// A full page (navigation keeps it full whenever it can move) covers every
// pixel of the text area in colour 15 or 0, in all four planes, whatever was
// there: the text area then shows exactly the page for PageEnd.
void RedrawPage() {
  DrawPageLines();
  if constexpr (kVersion == 130) ShownEnd = PageEnd;
}

void ClearOverlay(int16_t last) { ClearPixelRows(0, 0, Screen.right, last); }

void CloseOverlay(int16_t last) {
  ClearOverlay(last);
  RedrawPage();
}

// When the text area shows the page one line away, the page for PageEnd is
// that page moved by one text row and the line that comes in, so only that
// line is drawn.
void ShowPage() {
  const int16_t step = (int16_t)(PageEnd - ShownEnd);
  if (step == 1 || step == -1) {
    const bool up = step == 1;
    const int k = up ? PageEnd - 1 : PageEnd - PageRows;
    MoveTextRows(up);
    DrawLines(k, k + 1, up ? (int16_t)(kRowPixels * (PageRows - 1)) : 0);
  } else {
    DrawPageLines();
  }
  ShownEnd = DrawnEnd = PageEnd;
}

// With the lines up to a page past the page indexed, every key but End
// moves as it would with the whole index.
void MoveView(uint16_t key) {
  IndexLinesTo(key == kKeyEnd ? 0xFFFF : (uint16_t)(PageEnd + PageRows));
  PageEnd = Navigate(key, PageRows, (int16_t)LineCount, PageEnd);
}

// Pixel rows 0 to 15 x PageRows are cleared: the row just below the page
// too, as the scroll operations leave it.
void DrawPage() {
  ClearPixelRows(0, 0, 640, (int16_t)(kRowPixels * PageRows));
  DrawPageLines();
}

void FollowKey(uint16_t key) {
  const int16_t old = PageEnd;
  PageEnd = Navigate(key, PageRows, (int16_t)LineCount, old);
  if (PageEnd == old) return;
  if (key == kKeyDown) {
    ScrollTextUp();
    DrawLines(old, old + 1, (int16_t)(kRowPixels * (PageRows - 1)));
  } else if (key == kKeyUp) {
    ScrollTextDown();
    DrawLines(old - PageRows - 1, old - PageRows, 0);
  } else {
    DrawPage();
  }
}
