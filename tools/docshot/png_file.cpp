// png_file.cpp — writes a picture of the simulated screen as an 8-bit RGB
// PNG through libpng, without time stamps or other chunks that would make
// two shots of the same screen differ. Host side only.
#include <png.h>

#include <cstdio>

#include "docshot/docshot.h"

namespace docshot {

void WritePng(const std::string& path, const sim::Picture& picture) {
  if (picture.width_px <= 0 || picture.height_px <= 0 ||
      picture.rgb.size() != (size_t)picture.width_px * picture.height_px * 3)
    throw ShotError(path + ": the screen gave no picture to write");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = (png_uint_32)picture.width_px;
  image.height = (png_uint_32)picture.height_px;
  image.format = PNG_FORMAT_RGB;
  bool ok = path == kStandardStream
                ? png_image_write_to_stdio(&image, stdout, 0, picture.rgb.data(), 0, nullptr) &&
                      std::fflush(stdout) == 0
                : png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr);
  std::string message = image.message;
  png_image_free(&image);
  if (!ok) throw ShotError(path + ": cannot write the PNG (" + message + ")");
}

}  // namespace docshot
