// options.h — makedoc's command line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "cli/errors.h"
#include "files/files.h"
#include "makedoc/cell_builder.h"
#include "makedoc/char_width.h"
#include "makedoc/volumes.h"

namespace makedoc {

// "-" as input or output: standard input or output.
using files::kStandardStream;

struct Options {
  std::string input;
  std::string from;  // --from: an existing document instead of a text
  std::vector<std::string> more_from;  // further documents behind it, in order
  std::string output;
  int version = 130;
  std::string stub_file;  // empty: the build's stub of that version
  std::string encoding;   // empty: UTF-8, or UTF-16 by its byte order mark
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
using cli::UsageError;

// Hercules shift steps F5 (+) and F6 (-) may take from the default: the
// sync position stays inside the 1.30 line of 52 characters after the 40 shown.
constexpr int kMinHerculesShift = -2;
constexpr int kMaxHerculesShift = 8;

// args without the program name. Throws UsageError.
Options ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace makedoc
