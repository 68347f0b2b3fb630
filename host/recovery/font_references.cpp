// font_references.cpp — each matcher made once, under the lock.
#include "recovery/font_references.h"

#include "recovery/reference_cache.h"
#include "recovery/references.h"

namespace recovery {

FontReferences::FontReferences(glyphs::FontChoice fonts, std::string cache_folder)
    : fonts_(std::move(fonts)), cache_folder_(std::move(cache_folder)) {}

FontReferences::~FontReferences() = default;

const Matcher& FontReferences::Narrow() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!narrow_) {
    std::string path = glyphs::NarrowFontPath(fonts_);
    narrow_ = std::make_unique<Matcher>(
        CachedReferences(cache_folder_, path, fonts_.narrow_size, glyphs::kNarrowCellPx,
                         [&] { return NarrowReferences(*glyphs::OpenNarrowFont(path, fonts_)); }),
        glyphs::kNarrowCellPx);
  }
  return *narrow_;
}

const Matcher& FontReferences::Wide() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!wide_) {
    std::string path = glyphs::WideFontPath(fonts_);
    wide_ = std::make_unique<Matcher>(
        CachedReferences(cache_folder_, path, fonts_.cjk_size, glyphs::kWideCellPx,
                         [&] { return WideReferences(*glyphs::OpenWideFont(path, fonts_)); }),
        glyphs::kWideCellPx);
  }
  return *wide_;
}

}  // namespace recovery
