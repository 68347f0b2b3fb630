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

namespace {

constexpr int16_t kRowPixels = 15;  // pixel rows of a text row
constexpr uint8_t kPageColour = 15;

// Line k at the first column of text row `row`, if the document has it.
void DrawLine(int k, int row) {
  if (k < 1 || k > LineCount) return;
  DrawTextLine(0, (int16_t)(row * kRowPixels), kPageColour, LineIndex[k]);
}

// The lines of the page for PageEnd over whatever the text area holds. A
// 1.30 line in colour 15 blanks the rest of its row, so nothing needs
// clearing there first; 1.10 callers clear before.
void DrawPageLines() {
  int first = PageEnd - PageRows;
  if (first < 1) first = 1;
  for (int k = first, row = 0; k < PageEnd; ++k, ++row) DrawLine(k, row);
}

}  // namespace

void RedrawPage() { DrawPageLines(); }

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
    DrawLine(old, PageRows - 1);
  } else if (key == kKeyUp) {
    ScrollTextDown();
    DrawLine(old - PageRows - 1, 0);
  } else {
    DrawPage();
  }
}
