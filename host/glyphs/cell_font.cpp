// cell_font.cpp — FreeType rendering into cells. Glyphs are rendered in
// one-bit mode; bitmap fonts give their strike's pixels unchanged, outline
// fonts FreeType's monochrome rendering.
#include "glyphs/cell_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <climits>

#include "errors/tool_error.h"
#include "payload/format.h"

namespace glyphs {
namespace {

using errors::ToolError;

constexpr int kRows = kCellRows;
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_MONO;  // hinted for one bit a pixel

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

bool Inked(const FT_Bitmap& bitmap, unsigned row, unsigned col) {
  const unsigned char* line = bitmap.buffer + row * bitmap.pitch;
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (line[col / 8] >> (7 - col % 8)) & 1;
  return line[col] >= 128;  // FT_PIXEL_MODE_GRAY
}

// Characters drawn as nothing: the spaces and the fillers of Unicode. Any
// other character with an empty glyph would vanish from the page unnoticed.
bool DrawnBlank(char32_t c) {
  return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0x115F || c == 0x1160 || c == 0x2800 || c == 0x3164 ||
         c == 0xFFA0;
}

std::string StrikeList(FT_Face face) {
  std::string list;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    list += (i ? ", " : "") + std::to_string((face->available_sizes[i].y_ppem + 32) >> 6);
  }
  return list;
}

}  // namespace

struct CellFont::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }

  // The rendered glyph of c in the slot, or nullptr when the font lacks it.
  FT_GlyphSlot Load(char32_t c) const {
    FT_UInt index = FT_Get_Char_Index(face, c);
    if (index == 0 || FT_Load_Glyph(face, index, kLoadFlags) != 0) return nullptr;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // A TrueType font whose instructions leave dropout control off (WenQuanYi
      // Zen Hei) would lose every stroke thinner than a pixel that passes
      // between pixel centres: the bar of 艹, the left of 。. The rasteriser's
      // smart dropout control keeps such a stroke as one pixel, where it lies.
      if (slot->outline.flags & FT_OUTLINE_IGNORE_DROPOUTS)
        slot->outline.flags = (slot->outline.flags & ~FT_OUTLINE_IGNORE_DROPOUTS) |
                              FT_OUTLINE_SMART_DROPOUTS;
      if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return nullptr;
    }
    FT_Bitmap& bitmap = face->glyph->bitmap;
    bool usable = bitmap.pitch >= 0 && (bitmap.pixel_mode == FT_PIXEL_MODE_MONO ||
                                        bitmap.pixel_mode == FT_PIXEL_MODE_GRAY);
    return usable ? face->glyph : nullptr;
  }
};

CellFont::CellFont(const std::string& path, int pixel_size, int cell_width_px,
                   const std::u32string& reference, int face_index)
    : face_(std::make_unique<Face>()),
      cell_width_px_(cell_width_px),
      name_(path + " at " + std::to_string(pixel_size) + " px") {
  if (FT_Init_FreeType(&face_->library) != 0) throw ToolError("", "FreeType failed to start");
  if (FT_New_Face(face_->library, path.c_str(), face_index, &face_->face) != 0) {
    throw ToolError(path, "FreeType cannot read this file as a font");
  }
  FT_Face face = face_->face;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    throw ToolError(path, "the font has no Unicode character map");
  }
  if (FT_Set_Pixel_Sizes(face, 0, pixel_size) != 0) {
    std::string sizes = face->num_fixed_sizes ? " (it has " + StrikeList(face) + " px)" : "";
    throw ToolError(path, "the font has no " + std::to_string(pixel_size) + "-pixel size" + sizes);
  }
  PlaceBand(reference);
}

CellFont::~CellFont() = default;

void CellFont::PlaceBand(const std::u32string& reference) {
  int top = INT_MIN;     // highest inked row edge above the baseline
  int bottom = INT_MAX;  // lowest inked row edge
  for (char32_t c : reference) {
    FT_GlyphSlot slot = face_->Load(c);
    if (!slot) continue;
    for (unsigned r = 0; r < slot->bitmap.rows; ++r) {
      for (unsigned col = 0; col < slot->bitmap.width; ++col) {
        if (!Inked(slot->bitmap, r, col)) continue;
        top = std::max(top, slot->bitmap_top - static_cast<int>(r));
        bottom = std::min(bottom, slot->bitmap_top - static_cast<int>(r) - 1);
      }
    }
  }
  if (top == INT_MIN) {  // none of them: fall back on the nominal metrics
    top = static_cast<int>((face_->face->size->metrics.ascender + 32) >> 6);
    bottom = static_cast<int>((face_->face->size->metrics.descender + 32) >> 6);
  }
  int spare = kRows - (top - bottom);
  band_top_ = top + FloorDiv(spare, 2);
  cut_rows_ = spare < 0 ? -spare : 0;
}

std::vector<char32_t> CellFont::Characters() const {
  std::vector<char32_t> chars;
  FT_UInt index = 0;
  for (FT_ULong c = FT_Get_First_Char(face_->face, &index); index != 0;
       c = FT_Get_Next_Char(face_->face, c, &index))
    chars.push_back(static_cast<char32_t>(c));
  return chars;
}

RenderStatus CellFont::Render(char32_t c, std::vector<uint8_t>* rows) const {
  int row_bytes = cell_width_px_ / 8;
  rows->assign(static_cast<size_t>(kRows * row_bytes), 0);
  FT_GlyphSlot slot = face_->Load(c);
  if (!slot) return RenderStatus::kMissing;
  int advance = static_cast<int>((slot->advance.x + 32) >> 6);
  if (advance > cell_width_px_) return RenderStatus::kTooWide;
  // A mark without advance of its own (a combining accent) is centred by its ink.
  int x0 = advance > 0 ? (cell_width_px_ - advance + 1) / 2 + slot->bitmap_left
                       : (cell_width_px_ - static_cast<int>(slot->bitmap.width) + 1) / 2;
  int y0 = band_top_ - slot->bitmap_top;
  bool inked = false, landed = false;
  for (unsigned r = 0; r < slot->bitmap.rows; ++r) {
    for (unsigned col = 0; col < slot->bitmap.width; ++col) {
      if (!Inked(slot->bitmap, r, col)) continue;
      inked = true;
      int y = y0 + static_cast<int>(r), x = x0 + static_cast<int>(col);
      if (y < 0 || y >= kRows || x < 0 || x >= cell_width_px_) continue;
      (*rows)[static_cast<size_t>(y * row_bytes + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      landed = true;
    }
  }
  if (!inked) return DrawnBlank(c) ? RenderStatus::kOk : RenderStatus::kEmpty;
  return landed ? RenderStatus::kOk : RenderStatus::kTooWide;
}

}  // namespace glyphs
