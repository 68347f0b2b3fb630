// pages.cpp — the page pictures, their proportions and sizes, and the
// contact sheet: half-size pages in rows of five, each with its number
// drawn below it in the document's own digits. Host side only.
#include "docshot/pages.h"

#include <algorithm>
#include <iostream>

namespace docshot {
namespace {

// Reshapes page pictures and writes them out as single files, as a contact sheet, or both.
// PageWriter takes each page through Add, which numbers it, writes it at once if asked, and keeps
// only a half-size copy for the sheet. Finish belongs after the last page: it lays the copies out
// in a grid, writes the sheet and prints the totals. The helpers work directly on packed rows of
// three bytes per pixel, without clipping, so their callers must keep the coordinates inside the
// picture.
constexpr int kScreenRows = 480;  // a 4:3 screen 640 pixels wide
constexpr int kSheetColumns = 5;
constexpr int kGap = 12;           // pixels between and around the pages
// Finish starts the digits 3 rows below the page, which leaves 3 of the 6 spare rows under them.
constexpr int kLabelRows = 15 + 6;  // a digit cell and some space
constexpr uint32_t kSheetGrey = 0x404040;
constexpr int kProgressEvery = 20;

sim::Picture Blank(int width, int height, uint32_t rgb) {
  // The kind and mode only fill their fields; scaling and writing a sheet use its size and pixels
  // alone.
  sim::Picture p{sim::ScreenKind::kCgaGraphics, 0, width, height, {}};
  p.rgb.resize((size_t)width * height * 3);
  for (size_t i = 0; i < p.rgb.size(); i += 3)
    p.rgb[i] = (uint8_t)(rgb >> 16), p.rgb[i + 1] = (uint8_t)(rgb >> 8), p.rgb[i + 2] = (uint8_t)rgb;
  return p;
}

// Rows taken from the source by nearest neighbour.
sim::Picture Rows(const sim::Picture& in, int height) {
  // Starts from a copy so that kind and mode carry over; size and pixels are then replaced.
  sim::Picture out = in;
  out.height_px = height;
  out.rgb.assign((size_t)in.width_px * height * 3, 0);
  size_t row = (size_t)in.width_px * 3;
  for (int y = 0; y < height; ++y) {
    // Rounds down, so the source row stays in range. From 350 rows to 480, row 2 reads 700 / 480 =
    // 1 and row 479 reads 349.
    int from = (int)((long)y * in.height_px / height);
    std::copy_n(in.rgb.begin() + (long)(from * row), row, out.rgb.begin() + (long)(y * row));
  }
  return out;
}

// Each 2 x 2 block averaged into one pixel.
sim::Picture Half(const sim::Picture& in) {
  sim::Picture out = in;
  // An odd last column or row is dropped, which keeps each 2 x 2 block inside the source.
  out.width_px = in.width_px / 2;
  out.height_px = in.height_px / 2;
  out.rgb.assign((size_t)out.width_px * out.height_px * 3, 0);
  for (int y = 0; y < out.height_px; ++y)
    for (int x = 0; x < out.width_px; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            sum += in.rgb[((size_t)(2 * y + dy) * in.width_px + 2 * x + dx) * 3 + c];
        // Four bytes can add up to 1020, hence the int sum. The average rounds down: 255, 255, 255
        // and 0 give 191.
        out.rgb[((size_t)y * out.width_px + x) * 3 + c] = (uint8_t)(sum / 4);
      }
  return out;
}

void Paste(const sim::Picture& part, int left, int top, sim::Picture* onto) {
  size_t row = (size_t)part.width_px * 3;
  for (int y = 0; y < part.height_px; ++y)
    std::copy_n(part.rgb.begin() + (long)(y * row), row,
                onto->rgb.begin() + (long)(((size_t)(top + y) * onto->width_px + left) * 3));
}

void DrawNumber(int number, const std::array<std::array<uint8_t, 15>, 10>& digits, int centre,
                int top, sim::Picture* onto) {
  std::string text = std::to_string(number);
  // Cells are 8 pixels wide, so each digit moves the start 4 to the left: "12" begins 8 pixels
  // before the centre.
  int left = centre - (int)text.size() * 4;
  for (size_t i = 0; i < text.size(); ++i)
    for (int r = 0; r < 15; ++r)
      for (int b = 0; b < 8; ++b) {
        // The highest bit is the leftmost pixel. Clear bits are skipped, so the background shows
        // through. The index requires a number without a minus sign.
        if (!((digits[(size_t)(text[i] - '0')][(size_t)r] >> (7 - b)) & 1)) continue;
        size_t at = ((size_t)(top + r) * onto->width_px + left + (int)i * 8 + b) * 3;
        onto->rgb[at] = onto->rgb[at + 1] = onto->rgb[at + 2] = 0xFF;
      }
}

}  // namespace

// The tests look for the original row counts, so this must run before any scaling. A picture they
// do not match comes back unchanged.
sim::Picture TrueProportions(const sim::Picture& p) {
  if (p.kind == sim::ScreenKind::kCgaGraphics && p.height_px == 200) return Rows(p, 400);
  bool ega = p.kind == sim::ScreenKind::kPlanarGraphics && p.height_px == 350;
  if (ega || p.kind == sim::ScreenKind::kHerculesGraphics) return Rows(p, kScreenRows);
  return p;
}

sim::Picture Scaled(const sim::Picture& in, int n) {
  if (n <= 1) return in;
  sim::Picture out = in;
  out.width_px = in.width_px * n;
  out.height_px = in.height_px * n;
  out.rgb.resize((size_t)out.width_px * out.height_px * 3);
  // Dividing by n maps n neighbouring pixels to one source pixel: with n = 3, columns 0 to 2 all
  // read column 0.
  for (int y = 0; y < out.height_px; ++y)
    for (int x = 0; x < out.width_px; ++x)
      std::copy_n(in.rgb.begin() + (long)(((size_t)(y / n) * in.width_px + x / n) * 3), 3,
                  out.rgb.begin() + (long)(((size_t)y * out.width_px + x) * 3));
  return out;
}

sim::Picture AsAsked(const Options& o, const sim::Picture& picture) {
  return Scaled(o.aspect ? TrueProportions(picture) : picture, o.scale);
}

std::string PageName(const std::string& output, int page) {
  std::string stem = output;
  size_t dot = stem.rfind('.'), slash = stem.rfind('/');
  std::string ext = ".png";
  // A dot counts as an extension only behind the last slash: "out.d/doc" has none, so page 1
  // becomes "out.d/doc-001.png".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    ext = stem.substr(dot), stem.resize(dot);
  char number[16];
  // Three digits are a minimum, not a limit: page 1234 gives "-1234". The buffer has room for any
  // int.
  std::snprintf(number, sizeof number, "-%03d", page);
  return stem + number + ext;
}

// The options are kept by reference and must outlive the writer; the digits are copied.
PageWriter::PageWriter(const Options& options,
                       const std::array<std::array<uint8_t, 15>, 10>& digits)
    : options_(options), digits_(digits) {}

void PageWriter::Add(const sim::Picture& page) {
  ++pages_;
  if (options_.pages) WritePng(PageName(options_.output, pages_), AsAsked(options_, page));
  // Proportions are set right before halving: 200 CGA rows become 400, then 200 again at half the
  // width. The scale is left out here because Finish applies it to the whole sheet, numbers
  // included.
  if (options_.sheet) thumbnails_.push_back(Half(options_.aspect ? TrueProportions(page) : page));
  if (pages_ % kProgressEvery == 0) std::cerr << "docshot: " << pages_ << " pages so far\n";
}

int PageWriter::Finish() {
  // Without pages no sheet is written; going on would also divide by zero columns below.
  if (options_.sheet && !thumbnails_.empty()) {
    int w = 0, h = 0;
    // The largest width and height set one cell size for all, so pages of different sizes cannot
    // overlap.
    for (const sim::Picture& t : thumbnails_) w = std::max(w, t.width_px), h = std::max(h, t.height_px);
    int columns = std::min<int>(kSheetColumns, (int)thumbnails_.size());
    // Rounds up, so a part-filled row counts: 12 pages in 5 columns give (12 + 4) / 5 = 3 rows.
    int rows = ((int)thumbnails_.size() + columns - 1) / columns;
    sim::Picture sheet = Blank(kGap + columns * (w + kGap), kGap + rows * (h + kLabelRows + kGap),
                               kSheetGrey);
    for (size_t i = 0; i < thumbnails_.size(); ++i) {
      // Pages fill the rows from left to right: with cells 320 wide, index 7 falls in column 2 of
      // row 1, at 12 + 2 * 332 = 676.
      int left = kGap + (int)(i % columns) * (w + kGap);
      int top = kGap + (int)(i / columns) * (h + kLabelRows + kGap);
      Paste(thumbnails_[i], left, top, &sheet);
      DrawNumber((int)i + 1, digits_, left + w / 2, top + h + 3, &sheet);
    }
    WritePng(options_.output, Scaled(sheet, options_.scale));
  }
  std::cerr << "docshot: " << pages_ << (pages_ == 1 ? " page" : " pages");
  if (options_.pages && pages_) std::cerr << ", " << PageName(options_.output, 1) << " to " << PageName(options_.output, pages_);
  if (options_.sheet) std::cerr << (thumbnails_.empty() ? "; no sheet" : ", sheet " + options_.output);
  std::cerr << "\n";
  return pages_;
}

}  // namespace docshot
