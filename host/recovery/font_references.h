// font_references.h — the matchers of one font choice, the fonts opened and
// their references drawn (or read from the cache) only when a document
// first needs them, then shared by every document of a run, from any
// thread. Host side only.
#pragma once
#include <memory>
#include <mutex>
#include <string>

#include "glyphs/font_choice.h"
#include "recovery/bitmap_match.h"

namespace recovery {

class FontReferences {
 public:
  // `cache_folder` empty: no cache.
  FontReferences(glyphs::FontChoice fonts, std::string cache_folder);
  ~FontReferences();
  // Throw ToolError when the font cannot be found or read.
  const Matcher& Narrow();
  const Matcher& Wide();

 private:
  glyphs::FontChoice fonts_;
  std::string cache_folder_;
  std::mutex mutex_;
  std::unique_ptr<Matcher> narrow_, wide_;
};

}  // namespace recovery
