// cell_edges.cpp — box drawing and block elements carried to the cell's
// edges, so that lines drawn from a narrower font join from cell to cell;
// the lines of the box-drawing block drawn from their arms in a double-width
// cell.
#include "glyphs/cell_edges.h"

#include <algorithm>
#include <cstddef>

#include "payload/format.h"

namespace glyphs {
namespace {

constexpr int kRows = kCellRows;
constexpr int kEdgeReach = 2;  // a stroke this near an edge was meant to meet it

// The arms of the box-drawing characters U+2500 to U+257F, from their
// Unicode names: two bits each for up, down, left and right (none, light,
// heavy, double). 0: a dashed line, an arc or a diagonal, drawn by the font.
enum Weight { kNone = 0, kLight = 1, kHeavy = 2, kDouble = 3 };
constexpr uint8_t kBoxArms[128] = {
    0x05, 0x0A, 0x50, 0xA0, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x11, 0x12, 0x21, 0x22,  // ─━│┃┄┅┆┇┈┉┊┋┌┍┎┏
    0x14, 0x18, 0x24, 0x28, 0x41, 0x42, 0x81, 0x82,
    0x44, 0x48, 0x84, 0x88, 0x51, 0x52, 0x91, 0x61,  // ┐┑┒┓└┕┖┗┘┙┚┛├┝┞┟
    0xA1, 0x92, 0x62, 0xA2, 0x54, 0x58, 0x94, 0x64,
    0xA4, 0x98, 0x68, 0xA8, 0x15, 0x19, 0x16, 0x1A,  // ┠┡┢┣┤┥┦┧┨┩┪┫┬┭┮┯
    0x25, 0x29, 0x26, 0x2A, 0x45, 0x49, 0x46, 0x4A,
    0x85, 0x89, 0x86, 0x8A, 0x55, 0x59, 0x56, 0x5A,  // ┰┱┲┳┴┵┶┷┸┹┺┻┼┽┾┿
    0x95, 0x65, 0xA5, 0x99, 0x96, 0x69, 0x66, 0x9A,
    0x6A, 0xA9, 0xA6, 0xAA, 0x00, 0x00, 0x00, 0x00,  // ╀╁╂╃╄╅╆╇╈╉╊╋╌╍╎╏
    0x0F, 0xF0, 0x13, 0x31, 0x33, 0x1C, 0x34, 0x3C,
    0x43, 0xC1, 0xC3, 0x4C, 0xC4, 0xCC, 0x53, 0xF1,  // ═║╒╓╔╕╖╗╘╙╚╛╜╝╞╟
    0xF3, 0x5C, 0xF4, 0xFC, 0x1F, 0x35, 0x3F, 0x4F,
    0xC5, 0xCF, 0x5F, 0xF5, 0xFF, 0x00, 0x00, 0x00,  // ╠╡╢╣╤╥╦╧╨╩╪╫╬╭╮╯
    0x00, 0x00, 0x00, 0x00, 0x04, 0x40, 0x01, 0x10,
    0x08, 0x80, 0x02, 0x20, 0x06, 0x60, 0x09, 0x90,  // ╰╱╲╳╴╵╶╷╸╹╺╻╼╽╾╿
};

// Where the lines lie in a double-width cell: a light line on the centre row
// 7 and column 8 (where WenQuanYi draws its light ones), a heavy one on 6-7
// and 7-8, a double one on 6 and 8, 7 and 9.
constexpr int kCentreRow = 7;
constexpr int kCentreColumn = 8;

// Offsets from the centre of the strokes of an arm.
std::vector<int> Offsets(int weight) {
  switch (weight) {
    case kLight: return {0};
    case kHeavy: return {-1, 0};
    case kDouble: return {-1, 1};
    default: return {};
  }
}

// The arms along one axis, and those across it; lo is up or left.
struct Axis {
  int lo, hi;  // arms along the axis
  int across_lo, across_hi;
};

// Where a stroke of the arm on side `side` (-1 lo, +1 hi) at `offset` ends
// towards the centre `c`, so that it meets the strokes across it without a
// notch or a gap: a double line turns into the line of a double arm across
// it on its own side, or runs to the far line of one on the other side (an
// outer corner); a single or heavy one covers the strokes across it.
int StrokeEnd(const Axis& a, int side, int offset, int c) {
  int weight = side < 0 ? a.lo : a.hi;
  int opposite = side < 0 ? a.hi : a.lo;
  if (weight == kDouble) {
    int same = offset < 0 ? a.across_lo : a.across_hi;
    int other = offset < 0 ? a.across_hi : a.across_lo;
    if (same == kDouble) return c + side;
    if (same != kNone || opposite != kNone) return c;
    return other == kDouble ? c - side : c;
  }
  if (opposite != kNone) return c;
  bool double_lo = a.across_lo == kDouble, double_hi = a.across_hi == kDouble;
  if (double_lo && double_hi) return c + side;
  if (double_lo || double_hi) return c - side;
  std::vector<int> across = Offsets(a.across_lo), more = Offsets(a.across_hi);
  across.insert(across.end(), more.begin(), more.end());
  if (across.empty()) return c;  // a half line ends at the centre
  int end = across[0];
  for (int o : across) end = side < 0 ? std::max(end, o) : std::min(end, o);
  return c + end;
}

bool JoinsEdges(char32_t c) {
  return (c >= 0x2500 && c <= 0x2570) || (c >= 0x2574 && c <= 0x257F) ||
         (c >= 0x2580 && c <= 0x2590) || (c >= 0x2594 && c <= 0x259F);
}

bool Ink(const std::vector<uint8_t>& rows, int bytes, int y, int x) {
  return (rows[static_cast<size_t>(y * bytes + x / 8)] >> (7 - x % 8)) & 1;
}

void SetInk(std::vector<uint8_t>* rows, int bytes, int y, int x) {
  (*rows)[static_cast<size_t>(y * bytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

// Draws the strokes of one axis; `across_centre` and `length` are the
// centre across it and its extent along it, `plot(along, across)` one pixel.
template <class Plot>
void DrawAxis(const Axis& a, int centre, int across_centre, int length, Plot plot) {
  for (int side : {-1, 1}) {
    for (int offset : Offsets(side < 0 ? a.lo : a.hi)) {
      int end = StrokeEnd(a, side, offset, centre);
      int from = side < 0 ? 0 : end, to = side < 0 ? end : length - 1;
      for (int k = from; k <= to; ++k) plot(k, across_centre + offset);
    }
  }
}

// Box drawing of a double-width cell drawn from its arms, whatever the font
// drew: fonts place heavy and double strokes inconsistently (WenQuanYi's ┏
// sits a row above its ━ and a column right of its ┃), which leaves notches
// at tees and gaps at corners once the cells stand side by side.
bool DrawBoxLines(char32_t c, std::vector<uint8_t>* rows) {
  if (c < 0x2500 || c > 0x257F || kBoxArms[c - 0x2500] == 0) return false;
  int arms = kBoxArms[c - 0x2500];
  int up = arms >> 6, down = (arms >> 4) & 3, left = (arms >> 2) & 3, right = arms & 3;
  std::fill(rows->begin(), rows->end(), 0);
  DrawAxis(Axis{left, right, up, down}, kCentreColumn, kCentreRow, 16,
           [rows](int x, int y) { SetInk(rows, 2, y, x); });
  DrawAxis(Axis{up, down, left, right}, kCentreRow, kCentreColumn, kRows,
           [rows](int y, int x) { SetInk(rows, 2, y, x); });
  return true;
}

}  // namespace

void JoinCellEdges(char32_t c, int cell_width_px, std::vector<uint8_t>* rows) {
  if (!JoinsEdges(c)) return;
  if (cell_width_px == 16 && DrawBoxLines(c, rows)) return;
  int bytes = cell_width_px / 8, w = cell_width_px;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kEdgeReach && x < w; ++x) {
      if (!Ink(*rows, bytes, y, x)) continue;
      for (int k = 0; k < x; ++k) SetInk(rows, bytes, y, k);
      break;
    }
    for (int x = w - 1; x >= w - kEdgeReach; --x) {
      if (!Ink(*rows, bytes, y, x)) continue;
      for (int k = x + 1; k < w; ++k) SetInk(rows, bytes, y, k);
      break;
    }
  }
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < kEdgeReach; ++y) {
      if (!Ink(*rows, bytes, y, x)) continue;
      for (int k = 0; k < y; ++k) SetInk(rows, bytes, k, x);
      break;
    }
    for (int y = kRows - 1; y >= kRows - kEdgeReach; --y) {
      if (!Ink(*rows, bytes, y, x)) continue;
      for (int k = y + 1; k < kRows; ++k) SetInk(rows, bytes, k, x);
      break;
    }
  }
}

}  // namespace glyphs
