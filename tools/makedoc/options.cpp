// options.cpp — parsing of makedoc's arguments, "--name value" and
// "--name=value" alike.
#include "makedoc/options.h"

#include <functional>
#include <map>

#include "docfile/docfile.h"
#include "makedoc/diagnostics.h"
#include "makedoc/font_finder.h"

namespace makedoc {
namespace {

int ParseVersion(const std::string& v) {
  if (int version = docfile::VersionNamed(v)) return version;
  throw UsageError("--stub takes 110 or 130, not '" + v + "'");
}

// A whole decimal number from `low` to `high`, or a UsageError.
int ParseNumber(const std::string& name, const std::string& v, int low, int high,
                const std::string& what) {
  size_t used = 0;
  long n = 0;
  try {
    n = std::stol(v, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (v.empty() || used != v.size() || n < low || n > high) {
    throw UsageError(name + " takes " + what + " from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + v + "'");
  }
  return static_cast<int>(n);
}

int ParseSize(const std::string& name, const std::string& v) {
  return ParseNumber(name, v, 1, 256, "a pixel size");
}

MissingPolicy ParseMissing(const std::string& v) {
  if (v == "error") return MissingPolicy::kError;
  if (v == "box") return MissingPolicy::kBox;
  throw UsageError("--missing takes 'error' or 'box', not '" + v + "'");
}

AmbiguousWidth ParseAmbiguous(const std::string& v) {
  if (v == "narrow") return AmbiguousWidth::kNarrow;
  if (v == "wide") return AmbiguousWidth::kWide;
  throw UsageError("--ambiguous takes 'narrow' or 'wide', not '" + v + "'");
}

void ParseColours(Options& o, const std::string& v) {
  size_t comma = v.find(',');
  if (comma == std::string::npos) {
    throw UsageError("--colours takes TEXT,BACKGROUND (EGA colour values 0 to 63), not '" + v +
                     "'");
  }
  o.text_colour = static_cast<uint8_t>(
      ParseNumber("--colours", v.substr(0, comma), 0, 63, "EGA colour values"));
  o.background_colour = static_cast<uint8_t>(
      ParseNumber("--colours", v.substr(comma + 1), 0, 63, "EGA colour values"));
  o.has_colours = true;
}

using Setter = std::function<void(Options&, const std::string&)>;

const std::map<std::string, Setter>& ValueOptions() {
  static const std::map<std::string, Setter> options = {
      {"-o", [](Options& o, const std::string& v) { o.output = v; }},
      {"--output", [](Options& o, const std::string& v) { o.output = v; }},
      {"--stub", [](Options& o, const std::string& v) { o.version = ParseVersion(v); }},
      {"--stub-file", [](Options& o, const std::string& v) { o.stub_file = v; }},
      {"--from", [](Options& o, const std::string& v) { o.from = v; }},
      {"--chapter", [](Options& o, const std::string& v) { o.chapter = v; }},
      {"--encoding", [](Options& o, const std::string& v) { o.encoding = v; }},
      {"--ambiguous", [](Options& o, const std::string& v) { o.ambiguous = ParseAmbiguous(v); }},
      {"--memory",
       [](Options& o, const std::string& v) {
         o.memory_kb = static_cast<uint32_t>(ParseNumber("--memory", v, 64, 1024, "kilobytes"));
       }},
      {"--cjk-font", [](Options& o, const std::string& v) { o.cjk_font = v; }},
      {"--cjk-size",
       [](Options& o, const std::string& v) { o.cjk_size = ParseSize("--cjk-size", v); }},
      {"--narrow-font", [](Options& o, const std::string& v) { o.narrow_font = v; }},
      {"--narrow-size",
       [](Options& o, const std::string& v) { o.narrow_size = ParseSize("--narrow-size", v); }},
      {"--missing", [](Options& o, const std::string& v) { o.missing = ParseMissing(v); }},
      {"--colours", ParseColours},
      {"--hercules-shift",
       [](Options& o, const std::string& v) {
         o.hercules_shift = ParseNumber("--hercules-shift", v, kMinHerculesShift, kMaxHerculesShift,
                                        "a number of steps");
         o.has_hercules_shift = true;
       }},
  };
  return options;
}

const std::map<std::string, bool Options::*>& FlagOptions() {
  static const std::map<std::string, bool Options::*> flags = {
      {"--wrap", &Options::wrap},
      {"--split", &Options::split},
      {"--no-menu", &Options::no_menu},
      {"--strip-controls", &Options::strip_controls},
      {"--help", &Options::show_help},
      {"-h", &Options::show_help},
      {"--version", &Options::show_version},
  };
  return flags;
}

// Handles one argument at args[*i], taking its value from the next one when
// needed. Returns false for an argument that is no option.
bool ParseOption(const std::vector<std::string>& args, size_t* i, Options* o) {
  const std::string& arg = args[*i];
  auto flag = FlagOptions().find(arg);
  if (flag != FlagOptions().end()) return o->*(flag->second) = true;
  size_t eq = arg.find('=');
  std::string name = arg.substr(0, eq);
  auto found = ValueOptions().find(name);
  if (found == ValueOptions().end()) {
    if (arg.size() > 1 && arg[0] == '-') throw UsageError("unknown option '" + arg + "'");
    return false;
  }
  if (eq == std::string::npos && *i + 1 >= args.size()) {
    throw UsageError(name + " needs a value");
  }
  found->second(*o, eq != std::string::npos ? arg.substr(eq + 1) : args[++*i]);
  return true;
}

std::string DefaultFont(const char* family, int pixel_size, const char* package) {
  std::string path = FindFamilyFile(family, pixel_size);
  if (path.empty()) {
    throw ToolError("", std::string("fontconfig finds no ") + family + " at " +
                            std::to_string(pixel_size) + " px (Debian package " + package +
                            "); install it or give a font file");
  }
  return path;
}

void CheckCombination(const Options& o) {
  if (o.has_hercules_shift && o.version != 130) {
    throw UsageError("--hercules-shift is for the 1.30 viewer (--stub 130); 1.10 keeps no shift");
  }
  if (!o.from.empty() && o.split) {
    throw UsageError("--split cuts a text into volumes; --from converts one document whole");
  }
  if (o.split && o.output == kStandardStream) {
    throw UsageError("--split writes several files; it needs an output name, not '-'");
  }
}

}  // namespace

std::string DefaultCjkFont(int pixel_size) {
  return DefaultFont(kDefaultCjkFamily, pixel_size, "xfonts-wqy");
}
std::string DefaultNarrowFont(int pixel_size) {
  return DefaultFont(kDefaultNarrowFamily, pixel_size, "fonts-unifont");
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  bool options_end = false;  // after "--" every argument is a file
  for (size_t i = 0; i < args.size(); ++i) {
    if (!options_end && args[i] == "--") {
      options_end = true;
      continue;
    }
    if (!options_end && ParseOption(args, &i, &o)) continue;
    if (!o.input.empty()) {
      throw UsageError("more than one input file: '" + o.input + "', '" + args[i] + "'");
    }
    o.input = args[i];
  }
  if (o.show_help || o.show_version) return o;
  if (!o.from.empty() && !o.input.empty())
    throw UsageError("--from takes the place of an input file; '" + o.input + "' is one too many");
  if (o.input.empty() && o.from.empty())
    throw UsageError("no input file (- reads standard input)");
  if (o.output.empty())
    throw UsageError("no output file (-o OUTPUT.EXE, or -o - for standard output)");
  CheckCombination(o);
  return o;
}

std::string UsageText() {
  return "usage: makedoc [options] INPUT.TXT -o OUTPUT.EXE\n"
         "       makedoc [--stub 110|130] [--stub-file FILE] --from DOC.EXE -o OUTPUT.EXE\n"
         "Builds a DOS document executable: a viewer stub followed by the text\n"
         "and the bitmaps of its characters. INPUT - reads standard input, -o -\n"
         "writes standard output.\n"
         "\n"
         "  -o, --output FILE       the executable to write\n"
         "  --stub 110|130          viewer version (default 130)\n"
         "  --stub-file FILE        the stub to use instead of the build's viewstubNNN.exe\n"
         "  --from DOC.EXE          the font, glyphs and text of an existing document (either\n"
         "                          version, any stub) behind the stub; its saved colours\n"
         "                          are kept when both are 1.30\n"
         "  --encoding NAME         encoding of the input, any iconv knows (default UTF-8);\n"
         "                          in a double-byte one (GBK, BIG5, ...) a character takes\n"
         "                          as many columns as it takes bytes\n"
         "  --ambiguous narrow|wide Unicode input: East Asian Ambiguous characters take\n"
         "                          one column (default) or two, as from GBK or Big5\n"
         "  --wrap                  break lines wider than 80 columns (Unicode rules)\n"
         "  --strip-controls        remove ANSI escape sequences and control characters\n"
         "  --split                 write volumes NAME1.EXE, NAME2.EXE, ..., each within\n"
         "                          the viewer's limits, cut at chapter headings where\n"
         "                          they can be, and NAME.EXE, a menu of them for DOS\n"
         "  --no-menu               --split writes the volumes alone\n"
         "  --chapter REGEX         what a chapter heading is (an ICU regular expression\n"
         "                          searched in each line) instead of the built-in rule\n"
         "  --memory KB             conventional memory a document may need (default " +
         std::to_string(kDefaultMemoryKb) +
         ")\n"
         "  --colours TEXT,BACK     initial colours, EGA colour values 0 to 63\n"
         "  --hercules-shift N      1.30: initial Hercules picture shift, -2 to 8 steps\n"
         "  --cjk-font FILE         font for double-width characters\n"
         "                          (default: WenQuanYi Bitmap Song through fontconfig)\n"
         "  --cjk-size PX           its pixel size (default 15)\n"
         "  --narrow-font FILE      font for single-width characters\n"
         "                          (default: Unifont through fontconfig)\n"
         "  --narrow-size PX        its pixel size (default 16)\n"
         "  --missing error|box     a character no installed font has: stop (default),\n"
         "                          or draw a box\n"
         "  --help, --version\n";
}

}  // namespace makedoc
