// font_references.h — the matchers of one font choice, the fonts opened and
// their references drawn (or read from the cache) only when a document
// first needs them, then shared by every document of a run, from any
// thread. Beside makedoc's own two fonts: every installed Chinese font at
// sizes 12 to 16, for documents drawn with a font of their own. Host side
// only.
#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "glyphs/font_choice.h"
#include "recovery/bitmap_match.h"
#include "recovery/look_alikes.h"
#include "recovery/near_match.h"

namespace recovery {

class FontReferences {
 public:
  // `cache_folder` empty: no cache. Fonts whose family or file name holds
  // one of `left_out` (ignoring case) are not used at all.
  FontReferences(glyphs::FontChoice fonts, std::string cache_folder,
                 std::vector<std::string> left_out = {});
  ~FontReferences();
  // Throw ToolError when the font cannot be found or read.
  const Matcher& Narrow();
  const Matcher& Wide();
  // What makedoc draws for a double-width character its CJK font lacks:
  // Unifont's drawing, the stand-in it asks first.
  const Matcher& WideStandIn();
  // Every installed Chinese font's drawings of the characters worth looking
  // for; empty when there is none.
  const NearMatcher& WideNear();
  // The characters each of the two fonts draws exactly alike (makedoc's
  // question; a small file of the cache of its own, so a warm makedoc reads
  // no more than that).
  const LookAlikes& NarrowLookAlikes();
  const LookAlikes& WideLookAlikes();

 private:
  bool LeftOut(const std::string& family, const std::string& path) const;
  // Every character each font draws, cached; the caller holds the lock.
  std::vector<Reference> AllNarrow(const std::string& path);
  std::vector<Reference> AllWide(const std::string& path);
  // Those of all() that draw alike, kept in a cache file of their own.
  std::unique_ptr<LookAlikes> AlikeIn(const std::string& path, int size, int width_px,
                                      const std::function<std::vector<Reference>()>& all);

  glyphs::FontChoice fonts_;
  std::string cache_folder_;
  std::vector<std::string> left_out_;
  std::mutex mutex_;
  std::unique_ptr<Matcher> narrow_, wide_, wide_stand_in_;
  std::unique_ptr<NearMatcher> wide_near_;
  std::unique_ptr<LookAlikes> narrow_alike_, wide_alike_;
};

}  // namespace recovery
