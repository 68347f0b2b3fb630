// options.cpp — makedoc's arguments, through the tools' command-line kernel.
#include "makedoc/options.h"

#include "cli/cli.h"
#include "docfile/docfile.h"
#include "makedoc/diagnostics.h"

namespace makedoc {
namespace {

// Turns the argument list into an Options value, or throws UsageError at the first thing that
// makes no sense. ParseOptions binds the options to fields of one local Options, lets the
// command-line kernel fill them, then sorts the loose file names and checks what must hold between
// options. The small parsers ahead of it serve options whose text needs more than a plain store.
// No file is opened here. UsageText is the help for the same options and is kept in step with them
// by hand.
int ParseVersion(const std::string& v) {
  if (int version = docfile::VersionNamed(v)) return version;
  throw UsageError("--stub takes 110 or 130, not '" + v + "'");
}

// The narrowing to int relies on the kernel holding the number between low and high, which are
// ints themselves.
int ParseNumber(const std::string& name, const std::string& v, int low, int high,
                const std::string& what) {
  return static_cast<int>(cli::WholeNumber(name, v, low, high, what));
}

// Splits at the first comma: "7,1" gives text 7 and background 1, while "7,1,2" hands "1,2" to the
// second number. The bound of 63 lets both values fit a uint8_t.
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
  // 0 is a valid colour, so the values alone cannot tell that the option was given. Set last, the
  // flag stays false when either number throws.
  o.has_colours = true;
}

// Runs once all arguments are parsed, because options come in any order: --hercules-shift may
// stand before the --stub that rules it out.
void CheckCombination(const Options& o) {
  if (o.has_hercules_shift && o.version != 130) {
    throw UsageError("--hercules-shift is for the 1.30 viewer (--stub 130); 1.10 keeps no shift");
  }
  if (o.split && o.output == kStandardStream) {
    throw UsageError("--split writes several files; it needs an output name, not '-'");
  }
}

}  // namespace

// Checks go from the general to the particular: help and version, the files, the output, then
// combinations. The first failure throws, so one run tells one mistake.
Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  std::vector<std::string> files;
  cli::Command c;
  // The options are bound to addresses in `o` and `files`, or to lambdas holding `o` by reference,
  // so both must outlive the Parse call below. A lambda stands where the text needs its own parser
  // or a flag is set beside the value.
  c.Value("-o,--output", &o.output)
      .Value("--stub", [&](const std::string& v) { o.version = ParseVersion(v); })
      .Value("--stub-file", &o.stub_file)
      .Value("--from", &o.from)
      .Value("--chapter", &o.chapter)
      .Value("--encoding", &o.encoding)
      .Choice("--ambiguous", &o.ambiguous,
              {{"narrow", AmbiguousWidth::kNarrow}, {"wide", AmbiguousWidth::kWide}})
      .Number("--memory", &o.memory_kb, 64, 1024, "kilobytes")
      .Value("--cjk-font", &o.cjk_font)
      .Number("--cjk-size", &o.cjk_size, 1, 256, "a pixel size")
      .Value("--narrow-font", &o.narrow_font)
      .Number("--narrow-size", &o.narrow_size, 1, 256, "a pixel size")
      .Choice("--missing", &o.missing,
              {{"error", MissingPolicy::kError}, {"box", MissingPolicy::kBox}})
      .Value("--colours", [&](const std::string& v) { ParseColours(o, v); })
      .Value("--hercules-shift",
             [&](const std::string& v) {
               o.hercules_shift = ParseNumber("--hercules-shift", v, kMinHerculesShift,
                                              kMaxHerculesShift, "a number of steps");
               // A shift of 0 lies within the range, so CheckCombination needs this flag to know
               // the option was given at all.
               o.has_hercules_shift = true;
             })
      .Flag("--wrap", &o.wrap)
      .Flag("--split", &o.split)
      .Flag("--no-menu", &o.no_menu)
      .Flag("--strip-controls", &o.strip_controls)
      .Flag("-h,--help", &o.show_help)
      .Flag("--version", &o.show_version)
      .Files(&files);
  c.Parse(args);
  // Returns before the file checks, so that --help works without input or output. Such an Options
  // may have both empty, and the caller must test these two flags first.
  if (o.show_help || o.show_version) return o;
  // Behind --from the other arguments are further documents; else one text.
  if (!o.from.empty()) {
    // With --from A.EXE B.EXE C.EXE, `from` is A.EXE and `more_from` holds B.EXE and C.EXE in the
    // order given, which is the order they are joined in. `input` stays empty.
    o.more_from.insert(o.more_from.end(), files.begin(), files.end());
  } else if (files.size() > 1) {
    throw UsageError("more than one input file given ('" + files[0] + "', '" + files[1] + "')");
  } else if (!files.empty()) {
    o.input = files[0];
  }
  // Either source will do, hence both are tested. An empty string given as a file name counts as
  // none.
  if (o.input.empty() && o.from.empty()) throw UsageError("no input file (- reads standard input)");
  if (o.output.empty())
    throw UsageError("no output file (-o OUTPUT.EXE, or -o - for standard output)");
  CheckCombination(o);
  return o;
}

// Only the memory default is taken from its constant. The other defaults and ranges are typed into
// the text, so a change to a bound in ParseOptions or ParseColours has to be repeated here.
std::string UsageText() {
  return "usage: makedoc [options] INPUT.TXT -o OUTPUT.EXE\n"
         "       makedoc [--stub 110|130] [--split] --from DOC.EXE [DOC2.EXE ...] -o OUTPUT.EXE\n"
         "Builds a DOS document executable: a viewer stub followed by the text\n"
         "and the bitmaps of its characters. INPUT - reads standard input, -o -\n"
         "writes standard output.\n"
         "\n"
         "  -o, --output FILE       the executable to write\n"
         "  --stub 110|130          viewer version (default 130)\n"
         "  --stub-file FILE        the stub to use instead of the build's viewstubNNN.exe\n"
         "  --from DOC.EXE          the font, glyphs and text of an existing document (either\n"
         "                          version, any stub) behind the stub; its saved colours\n"
         "                          are kept when both are 1.30. Further documents given\n"
         "                          behind it are joined in order, a menu stands for its\n"
         "                          volumes, and --split cuts the whole again\n"
         "  --encoding NAME         encoding of the input, any iconv knows (default UTF-8,\n"
         "                          or UTF-16 by its byte order mark);\n"
         "                          in a double-byte one (GBK, BIG5, ...) a character takes\n"
         "                          as many columns as it takes bytes\n"
         "  --ambiguous narrow|wide Unicode input: East Asian Ambiguous characters take\n"
         "                          one column (default) or two, as from GBK or Big5\n"
         "  --wrap                  break lines wider than 80 columns (Unicode rules)\n"
         "  --strip-controls        remove ANSI escape sequences and control characters,\n"
         "                          read backspace overstrike as the letter it makes\n"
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
