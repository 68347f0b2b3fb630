// font_finder.cpp — fontconfig queries. Host side only.
#include "glyphs/font_finder.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>

namespace glyphs {

// Asks fontconfig for installed fonts and turns its answers into plain structs. A query builds a
// pattern and hands it to List, which starts fontconfig if needed, copies the matches out and
// sorts them by path, face and pixel size; the caller then filters or ranks the copies. That order
// matters to the callers, since FindFamilyFile takes the first hit and ChineseFonts drops
// duplicates by comparing neighbours. AddFontFolder changes the configuration these queries read,
// so call it before a query that should see its fonts.
const char* const kDefaultCjkFamily = "WenQuanYi Bitmap Song";
const char* const kDefaultNarrowFamily = "Unifont";

namespace {

constexpr int kUnifontPixels = 16;

struct PatternFree {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetFree {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
struct ObjectSetFree {
  void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};

// The strings are copies because fontconfig's pointers belong to the font set, which List frees on
// return. The initialisers stand in where a font reports no value, so one without a weight counts
// as regular.
struct Listed {
  std::string path;
  std::string family;
  bool scalable = false;
  int pixel_size = 0;
  int face = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// fontconfig's configuration, read once and let go at exit: a tool that
// asks it again and again reads its files once.
bool StartFontconfig() {
  // The static initialiser runs once, so a failed FcInit is remembered and not tried again.
  static const bool started = [] {
    if (!FcInit()) return false;
    std::atexit(FcFini);
    return true;
  }();
  return started;
}

// Every font file matching `pattern`, in a stable order.
std::vector<Listed> List(FcPattern* pattern) {
  std::vector<Listed> out;
  if (!StartFontconfig()) return out;
  // The patterns returned carry only the properties named here; one read in the loop below must
  // also be in this list.
  std::unique_ptr<FcObjectSet, ObjectSetFree> objects(
      FcObjectSetBuild(FC_FILE, FC_FAMILY, FC_SCALABLE, FC_PIXEL_SIZE, FC_INDEX, FC_WEIGHT,
                       FC_SLANT, nullptr));
  std::unique_ptr<FcFontSet, FontSetFree> set(FcFontList(nullptr, pattern, objects.get()));
  if (!set) return out;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    FcBool scalable = FcFalse;
    double pixels = 0;
    // A match without a file name is unusable and dropped; the other getters leave their
    // variable's default when the property is absent.
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetString(font, FC_FAMILY, 0, &family);
    FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
    FcPatternGetDouble(font, FC_PIXEL_SIZE, 0, &pixels);
    // Adding 0.5 before the cast rounds to the nearest pixel: 12.6 becomes 13.
    Listed f{reinterpret_cast<char*>(file), family ? reinterpret_cast<char*>(family) : "",
             scalable == FcTrue, static_cast<int>(pixels + 0.5)};
    FcPatternGetInteger(font, FC_INDEX, 0, &f.face);
    FcPatternGetInteger(font, FC_WEIGHT, 0, &f.weight);
    FcPatternGetInteger(font, FC_SLANT, 0, &f.slant);
    out.push_back(f);
  }
  std::sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) {
    return std::tie(a.path, a.face, a.pixel_size) < std::tie(b.path, b.face, b.pixel_size);
  });
  return out;
}

bool IsUnifont(const Listed& f) { return f.family.rfind("Unifont", 0) == 0; }

}  // namespace

std::string FindFamilyFile(const std::string& family, int pixel_size) {
  std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  std::vector<Listed> files = List(pattern.get());
  // An exact strike wins even if a scalable file sorts before it, hence two passes over the list.
  for (const Listed& f : files)
    if (!f.scalable && f.pixel_size == pixel_size) return f.path;
  // fontconfig may have matched on any of a font's family names, but f.family holds just the
  // first, and that one must equal the request.
  for (const Listed& f : files)
    if (f.scalable && f.family == family) return f.path;
  return "";
}

std::vector<FontFile> FontsWithChar(char32_t c, int pixel_size) {
  std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
  FcCharSet* chars = FcCharSetCreate();
  FcCharSetAddChar(chars, static_cast<FcChar32>(c));
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, chars);
  // The pattern keeps its own reference to the set, so this one can be released.
  FcCharSetDestroy(chars);
  std::vector<std::tuple<int, FontFile>> ranked;
  for (const Listed& f : List(pattern.get())) {
    // Tested first, so that Unifont gets rank 0 and 16 pixels whatever size was asked for. For a
    // pixel_size of 15, other bitmap fonts qualify at 15 or 16; a strike of 14 is left out.
    if (IsUnifont(f)) {
      ranked.emplace_back(0, FontFile{f.path, kUnifontPixels});
    } else if (!f.scalable && (f.pixel_size == pixel_size || f.pixel_size == pixel_size + 1)) {
      ranked.emplace_back(1, FontFile{f.path, f.pixel_size});
    } else if (f.scalable) {
      ranked.emplace_back(2, FontFile{f.path, pixel_size});
    }
  }
  // Stability keeps List's path order within a rank.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  std::vector<FontFile> out;
  for (auto& r : ranked) out.push_back(std::get<1>(r));
  return out;
}

// A face of a collection drawn for references: the first, or one of the
// national forms (the faces of one design for Japan and Korea, and the
// monospaced ones, draw what the first or these do).
bool DrawnFace(const Listed& f) {
  // The leading space in each tail makes it match a whole word: "Noto Sans CJK SC" passes, while
  // "Noto Sans Mono CJK SC" ends the same way but is accepted only as face 0.
  auto ends = [&f](const char* tail) {
    size_t n = std::strlen(tail);
    return f.family.size() > n && f.family.compare(f.family.size() - n, n, tail) == 0;
  };
  bool national = ends(" SC") || ends(" TC") || ends(" TW");
  return f.face == 0 || (national && f.family.find("Mono") == std::string::npos);
}

std::vector<ChineseFont> ChineseFonts() {
  std::unique_ptr<FcPattern, PatternFree> pattern(FcPatternCreate());
  FcLangSet* langs = FcLangSetCreate();
  FcLangSetAdd(langs, reinterpret_cast<const FcChar8*>("zh"));
  FcPatternAddLangSet(pattern.get(), FC_LANG, langs);
  FcLangSetDestroy(langs);
  std::vector<ChineseFont> out;
  for (const Listed& f : List(pattern.get())) {
    // Light (AR PL UMing) to medium (WenQuanYi Zen Hei) and upright: the
    // weights of text; bold faces draw strokes no document of text has.
    if (f.weight < FC_WEIGHT_LIGHT || f.weight > FC_WEIGHT_MEDIUM || f.slant != FC_SLANT_ROMAN ||
        !DrawnFace(f))
      continue;
    ChineseFont font{f.path, f.face, f.family, f.scalable ? 0 : f.pixel_size};
    // Comparing with the last entry suffices because List sorts by these same three fields.
    bool seen = !out.empty() && out.back().path == font.path && out.back().face == font.face &&
                out.back().pixel_size == font.pixel_size;
    if (!seen) out.push_back(font);
  }
  return out;
}

bool AddFontFolder(const std::string& folder) {
  return StartFontconfig() &&
         FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(folder.c_str())) == FcTrue;
}

}  // namespace glyphs
