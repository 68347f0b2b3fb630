// png_file.cpp — a picture of the simulated screen as a PNG through libpng's
// simplified API, encoded in memory and written through the file layer (so
// the old file stays when the write fails, and nothing is written through a
// link). The screens have a few colours: a palette of them is smaller and far
// faster to compress than 8-bit RGB, pixels unchanged. Host side only.
#include <png.h>

#include "docshot/docshot.h"

namespace docshot {
namespace {

constexpr size_t kMaxPalette = 256;

// Each pixel's index into `colours` (RGB triples); false when the picture
// has more colours than a palette holds.
bool Indexed(const sim::Picture& picture, std::vector<uint8_t>* colours,
             std::vector<uint8_t>* indices) {
  size_t pixels = picture.rgb.size() / 3;
  indices->resize(pixels);
  std::vector<uint32_t> seen;
  uint32_t last = 0xFFFFFFFF;
  uint8_t last_index = 0;
  for (size_t p = 0; p < pixels; ++p) {
    const uint8_t* px = &picture.rgb[p * 3];
    uint32_t rgb = (uint32_t)px[0] << 16 | (uint32_t)px[1] << 8 | px[2];
    if (rgb != last) {  // runs of one colour are the rule
      size_t i = 0;
      while (i < seen.size() && seen[i] != rgb) ++i;
      if (i == seen.size()) {
        if (seen.size() == kMaxPalette) return false;
        seen.push_back(rgb);
        colours->insert(colours->end(), px, px + 3);
      }
      last = rgb;
      last_index = (uint8_t)i;
    }
    (*indices)[p] = last_index;
  }
  return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const sim::Picture& picture) {
  if (picture.width_px <= 0 || picture.height_px <= 0 ||
      picture.rgb.size() != (size_t)picture.width_px * picture.height_px * 3)
    throw ShotError("the screen gave no picture to write");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = (png_uint_32)picture.width_px;
  image.height = (png_uint_32)picture.height_px;
  std::vector<uint8_t> colours, indices;
  const void* pixels = picture.rgb.data();
  const void* colour_map = nullptr;
  if (Indexed(picture, &colours, &indices)) {
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = (png_uint_32)(colours.size() / 3);
    pixels = indices.data();
    colour_map = colours.data();
  } else {
    image.format = PNG_FORMAT_RGB;
  }
  std::vector<uint8_t> png(PNG_IMAGE_PNG_SIZE_MAX(image));
  png_alloc_size_t size = png.size();
  bool ok = png_image_write_to_memory(&image, png.data(), &size, 0, pixels, 0, colour_map);
  std::string message = image.message;
  png_image_free(&image);
  if (!ok) throw ShotError("cannot encode the PNG (" + message + ")");
  png.resize(size);
  return png;
}

void WritePng(const std::string& path, const sim::Picture& picture) {
  files::WriteOutput(path, EncodePng(picture), files::Mode::kData);
}

}  // namespace docshot
