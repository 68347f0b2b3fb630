// reference_cache.h — the rendered references of a font kept on disk, so
// that a warm doctext reads them instead of drawing every character again.
// Keyed by the font file (path, size, modification time), the pixel size,
// the cell width and the recovery code's version. Several doctext may fill
// it at once: each writes a file of its own and renames it into place.
// Without a cache folder that can be written the references are drawn each
// time, with the same result. Host side only.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "recovery/bitmap_match.h"

namespace recovery {

// Changes whenever what the references hold or their order changes.
constexpr const char* kReferencesVersion = "doctext references 5";

// $XDG_CACHE_HOME/doctext, else $HOME/.cache/doctext; empty when neither
// variable is set.
std::string ReferenceCacheFolder();

// The references of the font file `font_path` at `pixel_size` in cells
// `width_px` wide (`what` tells sets of one font apart): the cached ones
// when `folder` holds them for this very file, else draw()'s, then stored
// there (`folder` empty: no cache).
std::vector<Reference> CachedReferences(const std::string& folder, const std::string& font_path,
                                        int pixel_size, int width_px,
                                        const std::function<std::vector<Reference>()>& draw,
                                        const std::string& what = "all");

// What make() gives for `key`, kept in `folder` under the key (`folder`
// empty: no cache); a file of another key, or cut short, is made anew.
std::string CachedBlob(const std::string& folder, const std::string& key,
                       const std::function<std::string()>& make);

}  // namespace recovery
