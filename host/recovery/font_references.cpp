// font_references.cpp — each matcher made once, under the lock.
#include "recovery/font_references.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "errors/tool_error.h"
#include "glyphs/font_finder.h"
#include "recovery/reference_cache.h"
#include "recovery/references.h"

namespace recovery {
namespace {

// Sizes a scalable font is drawn at: documents use 12 to 16 pixels.
constexpr int kScalableSizes[] = {12, 13, 14, 15, 16};
// Bounds, both included, for fonts of one fixed pixel size: WideNear takes a 16-pixel font and
// passes over a 24-pixel one.
constexpr int kLeastSize = 12, kMostSize = 16;
// makedoc's stand-in for a glyph: Unifont on its own 16-pixel grid, placed
// by these characters' ink, as makedoc's FallbackFonts opens it.
constexpr int kStandInSize = 16;
const char32_t* const kStandInReference = U"\u56D7\u4E2D\uFF0C\u3002";

// The cast to unsigned char matters: tolower is undefined for negative values, which the bytes of
// a UTF-8 name can be where char is signed.
std::string Lower(std::string s) {
  for (char& c : s) c = (char)std::tolower((unsigned char)c);
  return s;
}

}  // namespace

FontReferences::FontReferences(glyphs::FontChoice fonts, std::string cache_folder,
                               std::vector<std::string> left_out)
    : fonts_(std::move(fonts)), cache_folder_(std::move(cache_folder)) {
  // Lowered once here, since LeftOut lowers only the family and file name it compares them with.
  for (const std::string& name : left_out) left_out_.push_back(Lower(name));
}

FontReferences::~FontReferences() = default;

// A name need only occur somewhere in the family or the file name, whatever the case: "song"
// leaves out "/fonts/SimSong.ttf". An empty name would leave out every font.
bool FontReferences::LeftOut(const std::string& family, const std::string& path) const {
  // Folders are cut off so that their names cannot leave a font out. Without a slash, rfind gives
  // npos, which plus 1 wraps to 0 and keeps the whole path.
  std::string f = Lower(family), p = Lower(path.substr(path.rfind('/') + 1));
  return std::any_of(left_out_.begin(), left_out_.end(), [&](const std::string& name) {
    return f.find(name) != std::string::npos || p.find(name) != std::string::npos;
  });
}

// Takes no lock, as its callers already hold mutex_, which is not recursive; neither this nor
// AllWide may call a public getter that locks it.
std::vector<Reference> FontReferences::AllNarrow(const std::string& path) {
  return CachedReferences(cache_folder_, path, fonts_.narrow_size, glyphs::kNarrowCellPx,
                          [&] { return NarrowReferences(*glyphs::OpenNarrowFont(path, fonts_)); });
}

std::vector<Reference> FontReferences::AllWide(const std::string& path) {
  return CachedReferences(cache_folder_, path, fonts_.cjk_size, glyphs::kWideCellPx,
                          [&] { return WideReferences(*glyphs::OpenWideFont(path, fonts_)); });
}

// The lock is held while the matcher is made, so a second thread waits and then finds it ready.
// The caller uses the reference after the lock is gone, so the matcher must not be replaced later.
const Matcher& FontReferences::Narrow() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!narrow_)
    narrow_ = std::make_unique<Matcher>(AllNarrow(glyphs::NarrowFontPath(fonts_)),
                                        glyphs::kNarrowCellPx);
  return *narrow_;
}

const Matcher& FontReferences::Wide() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!wide_) {
    std::string path = glyphs::WideFontPath(fonts_);
    std::vector<Reference> refs;
    // A font left out gives no exact matches either: a measure of documents
    // drawn with it shows what documents made elsewhere get.
    if (!LeftOut(fonts_.cjk_font.empty() ? glyphs::kDefaultCjkFamily : "", path))
      refs = AllWide(path);
    // Made even from no references, so the caller still gets a matcher and the next call does not
    // repeat the work.
    wide_ = std::make_unique<Matcher>(std::move(refs), glyphs::kWideCellPx);
  }
  return *wide_;
}

const Matcher& FontReferences::WideStandIn() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (wide_stand_in_) return *wide_stand_in_;
  std::vector<Reference> refs;
  std::string own = glyphs::WideFontPath(fonts_);
  std::string path = glyphs::FindFamilyFile(glyphs::kDefaultNarrowFamily, kStandInSize);
  if (!path.empty() && path != own && !LeftOut(glyphs::kDefaultNarrowFamily, path))
    refs = CachedReferences(
        cache_folder_, path, kStandInSize, glyphs::kWideCellPx,
        [&] {
          // Covers the opening of both fonts: a ToolError from either gives an empty list here
          // instead of reaching the caller.
          try {
            glyphs::CellFont font(path, kStandInSize, glyphs::kWideCellPx, kStandInReference);
            std::unique_ptr<glyphs::CellFont> wide = glyphs::OpenWideFont(own, fonts_);
            return StandInReferences(font, *wide);
          } catch (const errors::ToolError&) {
            return std::vector<Reference>{};
          }
        },
        "stand-in");
  wide_stand_in_ = std::make_unique<Matcher>(std::move(refs), glyphs::kWideCellPx);
  return *wide_stand_in_;
}

const NearMatcher& FontReferences::WideNear() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (wide_near_) return *wide_near_;
  std::vector<char32_t> chars;
  std::vector<Reference> all;
  std::vector<size_t> ends;
  // Keyed by character and bitmap together, so two characters drawn alike both stay candidates,
  // while a drawing repeated by a later face or size is dropped.
  std::set<std::pair<char32_t, std::array<uint64_t, 4>>> drawn;
  for (const glyphs::ChineseFont& f : glyphs::ChineseFonts()) {
    if (LeftOut(f.family, f.path)) continue;
    std::vector<int> sizes;
    // A fixed size outside the bounds leaves `sizes` empty, and the font then adds neither
    // drawings nor an end.
    if (f.pixel_size >= kLeastSize && f.pixel_size <= kMostSize) sizes = {f.pixel_size};
    if (!f.pixel_size) sizes.assign(std::begin(kScalableSizes), std::end(kScalableSizes));
    for (int size : sizes) {
      if (chars.empty()) chars = CandidateChars();
      std::vector<Reference> refs = CachedReferences(
          cache_folder_, f.path, size, glyphs::kWideCellPx,
          [&] {
            try {
              glyphs::CellFont font(f.path, size, glyphs::kWideCellPx, kStandInReference, f.face);
              return DrawChars(font, chars);
            } catch (const errors::ToolError&) {
              return std::vector<Reference>{};  // not readable at that size
            }
          },
          "candidates, face " + std::to_string(f.face));
      // The faces of one design share most drawings: each is kept once.
      for (const Reference& r : refs)
        if (drawn.insert(std::make_pair(r.c, r.bits.w)).second) all.push_back(r);
      // Closes one font and size's run in `all`: 100 new drawings, then 40, give ends 100 and 140.
      // A run that added nothing repeats the previous end.
      ends.push_back(all.size());
    }
  }
  wide_near_ = std::make_unique<NearMatcher>(all, ends, cache_folder_);
  return *wide_near_;
}

const LookAlikes& FontReferences::NarrowLookAlikes() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (narrow_alike_) return *narrow_alike_;
  std::string path = glyphs::NarrowFontPath(fonts_);
  narrow_alike_ = AlikeIn(path, fonts_.narrow_size, glyphs::kNarrowCellPx,
                          [&] { return AllNarrow(path); });
  return *narrow_alike_;
}

const LookAlikes& FontReferences::WideLookAlikes() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (wide_alike_) return *wide_alike_;
  std::string path = glyphs::WideFontPath(fonts_);
  // LeftOut is not asked here, so a left-out font still has its look-alikes, though Wide() holds
  // no references from it.
  wide_alike_ = AlikeIn(path, fonts_.cjk_size, glyphs::kWideCellPx, [&] { return AllWide(path); });
  return *wide_alike_;
}

// `all` is called only from within the callback, so the full list, itself got through
// CachedReferences, is asked for only when the look-alikes must be worked out. Path, size and
// width equal those of the full list; the label sets the two requests apart.
std::unique_ptr<LookAlikes> FontReferences::AlikeIn(
    const std::string& path, int size, int width_px,
    const std::function<std::vector<Reference>()>& all) {
  return std::make_unique<LookAlikes>(CachedReferences(
      cache_folder_, path, size, width_px, [&] { return DrawnAlike(all()); }, "look-alikes"));
}

}  // namespace recovery
