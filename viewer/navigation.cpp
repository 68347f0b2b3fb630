// navigation.cpp — the navigation table: where the view goes for each of the
// six navigation keys, as a pure function of the page size, the line count
// and the view position. Core (both targets).
//
// The view position is PageEnd, the number of the line just below the page.
// With R rows a page and C lines the table keeps these invariants:
//   C >= R: R + 1 <= PageEnd <= C + 1, so the page is always full;
//   C <  R: PageEnd = C + 1, the whole document on the first page.
// Every line a page then shows has a number from 1 to C. The arithmetic is
// done in int: no value within the line limits can overflow it.
#include "viewer/viewer.h"

int16_t Navigate(uint16_t key, int16_t rows, int16_t lines, int16_t end) {
  const int r = rows, c = lines, p = end;
  int next = p;
  switch (key) {
    case kKeyDown:  // one line on, while a line lies below the page
      if (p <= c) next = p + 1;
      break;
    case kKeyUp:  // one line back, while the top line is 2 or more
      if (p - r - 1 > 0) next = p - 1;
      break;
    case kKeyPgDn:  // one page on, but never past the last full page
      if (p > r && p <= c) next = (p <= c - r + 1) ? p + r : c + 1;
      break;
    case kKeyPgUp:  // one page back, but never before the first page
      if (p > r + 1) next = (p - 2 * r > 0) ? p - r : r + 1;
      break;
    case kKeyHome:
      if (p > r + 1) next = (c >= r) ? r + 1 : c + 1;
      break;
    case kKeyEnd:
      if (c >= r && p <= c) next = c + 1;
      break;
    default: break;
  }
  return (int16_t)next;
}
