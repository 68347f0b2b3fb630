// options.cpp — parsing of makedoc's arguments, "--name value" and
// "--name=value" alike.
#include "makedoc/options.h"

#include <functional>
#include <map>

#ifndef MAKEDOC_CJK_FONT
#error "MAKEDOC_CJK_FONT names the default font for double-width characters"
#endif
#ifndef MAKEDOC_NARROW_FONT
#error "MAKEDOC_NARROW_FONT names the default font for single-width characters"
#endif

namespace makedoc {
namespace {

int ParseVersion(const std::string& v) {
  if (v == "110" || v == "1.10") return 110;
  if (v == "130" || v == "1.30") return 130;
  throw UsageError("--stub takes 110 or 130, not '" + v + "'");
}

int ParseSize(const std::string& name, const std::string& v) {
  size_t used = 0;
  int size = 0;
  try {
    size = std::stoi(v, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != v.size() || size < 1 || size > 256) {
    throw UsageError(name + " takes a pixel size from 1 to 256, not '" + v + "'");
  }
  return size;
}

MissingPolicy ParseMissing(const std::string& v) {
  if (v == "error") return MissingPolicy::kError;
  if (v == "box") return MissingPolicy::kBox;
  throw UsageError("--missing takes 'error' or 'box', not '" + v + "'");
}

using Setter = std::function<void(Options&, const std::string&)>;

const std::map<std::string, Setter>& ValueOptions() {
  static const std::map<std::string, Setter> options = {
      {"-o", [](Options& o, const std::string& v) { o.output = v; }},
      {"--output", [](Options& o, const std::string& v) { o.output = v; }},
      {"--stub", [](Options& o, const std::string& v) { o.version = ParseVersion(v); }},
      {"--stub-file", [](Options& o, const std::string& v) { o.stub_file = v; }},
      {"--from", [](Options& o, const std::string& v) { o.from = v; }},
      {"--encoding", [](Options& o, const std::string& v) { o.encoding = v; }},
      {"--cjk-font", [](Options& o, const std::string& v) { o.cjk_font = v; }},
      {"--cjk-size",
       [](Options& o, const std::string& v) { o.cjk_size = ParseSize("--cjk-size", v); }},
      {"--narrow-font", [](Options& o, const std::string& v) { o.narrow_font = v; }},
      {"--narrow-size",
       [](Options& o, const std::string& v) { o.narrow_size = ParseSize("--narrow-size", v); }},
      {"--missing", [](Options& o, const std::string& v) { o.missing = ParseMissing(v); }},
  };
  return options;
}

// Handles one argument at args[*i], taking its value from the next one when
// needed. Returns false for an argument that is no option.
bool ParseOption(const std::vector<std::string>& args, size_t* i, Options* o) {
  const std::string& arg = args[*i];
  if (arg == "--wrap") return o->wrap = true;
  if (arg == "--help" || arg == "-h") return o->show_help = true;
  if (arg == "--version") return o->show_version = true;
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

}  // namespace

std::string DefaultCjkFont() { return MAKEDOC_CJK_FONT; }
std::string DefaultNarrowFont() { return MAKEDOC_NARROW_FONT; }

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  o.cjk_font = DefaultCjkFont();
  o.narrow_font = DefaultNarrowFont();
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
  if (o.input.empty() && o.from.empty()) throw UsageError("no input file");
  if (o.output.empty()) throw UsageError("no output file (-o OUTPUT.EXE)");
  return o;
}

std::string UsageText() {
  return "usage: makedoc [options] INPUT.txt -o OUTPUT.EXE\n"
         "       makedoc [--stub 110|130] [--stub-file FILE] --from DOC.EXE -o OUTPUT.EXE\n"
         "Builds a DOS document executable: a viewer stub followed by the text\n"
         "and the bitmaps of its characters.\n"
         "\n"
         "  -o, --output FILE     the executable to write\n"
         "  --stub 110|130        viewer version (default 130)\n"
         "  --stub-file FILE      the stub to use instead of the build's viewstubNNN.exe\n"
         "  --from DOC.EXE        take the font, glyphs and text of an existing document\n"
         "                        (either version, any stub) and put them behind the stub\n"
         "  --encoding NAME       encoding of the input, any iconv knows (default UTF-8)\n"
         "  --wrap                fold lines wider than 80 columns\n"
         "  --cjk-font FILE       font for double-width characters\n"
         "                        (default " +
         DefaultCjkFont() +
         ")\n"
         "  --cjk-size PX         its pixel size (default 15)\n"
         "  --narrow-font FILE    font for single-width characters\n"
         "                        (default " +
         DefaultNarrowFont() +
         ")\n"
         "  --narrow-size PX      its pixel size (default 16)\n"
         "  --missing error|box   a character a font lacks: stop (default), or draw a box\n"
         "  --help, --version\n";
}

}  // namespace makedoc
