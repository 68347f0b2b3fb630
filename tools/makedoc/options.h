// options.h — makedoc's command line.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "makedoc/cell_builder.h"
#include "makedoc/char_width.h"
#include "makedoc/volumes.h"

namespace makedoc {

// "-" as input or output: standard input or output.
constexpr const char* kStandardStream = "-";

struct Options {
  std::string input;
  std::string from;  // --from: an existing document instead of a text
  std::string output;
  int version = 130;
  std::string stub_file;  // empty: the build's stub of that version
  std::string encoding = "UTF-8";
  AmbiguousWidth ambiguous = AmbiguousWidth::kNarrow;
  bool wrap = false;
  bool split = false;
  bool no_menu = false;  // --split without the menu NAME.EXE
  std::string chapter;   // --chapter: headings' pattern; empty: the built-in rule
  bool strip_controls = false;
  uint32_t memory_kb = kDefaultMemoryKb;
  std::string cjk_font;  // empty: found through fontconfig
  int cjk_size = 15;
  std::string narrow_font;  // empty: found through fontconfig
  int narrow_size = 16;
  MissingPolicy missing = MissingPolicy::kError;
  bool has_colours = false;
  uint8_t text_colour = 0x3F;
  uint8_t background_colour = 0x00;
  bool has_hercules_shift = false;
  int hercules_shift = 0;
  bool show_help = false;
  bool show_version = false;
};

// A command line that makes no sense; the message says what is wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The fonts used when none is given, found through fontconfig; throws
// ToolError naming the family and its Debian package when none is installed.
std::string DefaultCjkFont(int pixel_size = 15);
std::string DefaultNarrowFont(int pixel_size = 16);

// Hercules shift steps F5 (+) and F6 (-) may take from the default: the
// sync position stays inside the 1.30 line of 52 characters after the 40 shown.
constexpr int kMinHerculesShift = -2;
constexpr int kMaxHerculesShift = 8;

// args without the program name. Throws UsageError.
Options ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace makedoc
