// text_screen.cpp — the picture of what DOS shows when the viewer ends, or
// waits, without having shown a graphics page (no data, not enough memory,
// no graphics adapter): an 80 x 25 text screen of 9 x 16 cells, 720 x 400
// like VGA's text mode, light grey on black, with the command that started
// the program, what the program wrote and, once it ended, the next prompt.
// The characters come from Unifont (fonts-unifont), found through
// fontconfig, drawn at 16 pixels. Host side only.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>

#include "glyphs/font_finder.h"
#include "pcrun/pcrun.h"

namespace pcrun {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr uint8_t kGrey = 0xAA;

// The screen's lines as DOS leaves them: CR returns, LF advances, the bell
// rings (draws nothing), a full screen scrolls.
std::vector<std::string> ScreenLines(const std::string& output) {
  std::vector<std::string> lines(1);
  size_t column = 0;
  for (char c : output) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else if (c != '\a') {
      if (column >= kColumns) {
        lines.emplace_back();
        column = 0;
      }
      std::string& line = lines.back();
      if (line.size() <= column) line.resize(column + 1, ' ');
      line[column++] = c;
    }
  }
  if (lines.size() > kRows) lines.erase(lines.begin(), lines.end() - kRows);
  return lines;
}

class Glyphs {
 public:
  Glyphs() {
    std::string path = glyphs::FindFamilyFile(glyphs::kDefaultNarrowFamily, kCellHeight);
    if (FT_Init_FreeType(&library_) != 0) return;
    if (path.empty() || FT_New_Face(library_, path.c_str(), 0, &face_) != 0) face_ = nullptr;
    if (face_) FT_Set_Pixel_Sizes(face_, 0, kCellHeight);
  }
  ~Glyphs() {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  bool Usable() const { return face_ != nullptr; }

  // Ink of the character at cell (col, row) into the picture.
  void Draw(sim::Picture* pic, int col, int row, unsigned char c) {
    if (FT_Load_Char(face_, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return;
    const FT_Bitmap& bm = face_->glyph->bitmap;
    int ascent = static_cast<int>(face_->size->metrics.ascender >> 6);
    int top = row * kCellHeight + ascent - face_->glyph->bitmap_top;
    int left = col * kCellWidth + face_->glyph->bitmap_left;
    for (unsigned y = 0; y < bm.rows; ++y)
      for (unsigned x = 0; x < bm.width; ++x) {
        bool ink = bm.pixel_mode == FT_PIXEL_MODE_MONO
                       ? (bm.buffer[y * bm.pitch + x / 8] >> (7 - x % 8)) & 1
                       : bm.buffer[y * bm.pitch + x] >= 128;
        int px = left + static_cast<int>(x), py = top + static_cast<int>(y);
        if (!ink || px < 0 || py < 0 || px >= pic->width_px || py >= pic->height_px) continue;
        uint8_t* p = &pic->rgb[(static_cast<size_t>(py) * pic->width_px + px) * 3];
        p[0] = p[1] = p[2] = kGrey;
      }
  }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace

sim::Picture TextScreenPicture(const std::string& screen_text) {
  sim::Picture pic{};
  pic.kind = sim::ScreenKind::kText;
  pic.mode = 3;
  pic.width_px = kColumns * kCellWidth;
  pic.height_px = kRows * kCellHeight;
  pic.rgb.assign(static_cast<size_t>(pic.width_px) * pic.height_px * 3, 0);
  Glyphs glyphs;
  if (!glyphs.Usable()) throw ShotError("no Unifont for the text screen (install fonts-unifont)");
  std::vector<std::string> lines = ScreenLines(screen_text);
  for (size_t r = 0; r < lines.size(); ++r)
    for (size_t c = 0; c < lines[r].size(); ++c)
      if (lines[r][c] != ' ')
        glyphs.Draw(&pic, static_cast<int>(c), static_cast<int>(r),
                    static_cast<unsigned char>(lines[r][c]));
  return pic;
}

std::string TextScreenAfter(const std::string& dos_path, const std::string& console, bool ended) {
  // What the user typed: the program's name without its folder and ending.
  std::string name = dos_path.substr(dos_path.find_last_of("\\:") + 1);
  name = name.substr(0, name.find('.'));
  std::string text = "C:\\>" + name + "\r\n" + console;
  if (ended) {
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    text += "\r\nC:\\>";
  }
  return text;
}

}  // namespace pcrun
