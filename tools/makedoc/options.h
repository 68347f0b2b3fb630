// options.h — makedoc's command line.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

#include "makedoc/cell_builder.h"

namespace makedoc {

struct Options {
  std::string input;
  std::string from;  // --from: an existing document instead of a text
  std::string output;
  int version = 130;
  std::string stub_file;  // empty: the build's stub of that version
  std::string encoding = "UTF-8";
  bool wrap = false;
  std::string cjk_font;
  int cjk_size = 15;
  std::string narrow_font;
  int narrow_size = 16;
  MissingPolicy missing = MissingPolicy::kError;
  bool show_help = false;
  bool show_version = false;
};

// A command line that makes no sense; the message says what is wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Fonts used when none is given, found where Debian installs them.
std::string DefaultCjkFont();
std::string DefaultNarrowFont();

// args without the program name. Throws UsageError.
Options ParseOptions(const std::vector<std::string>& args);
std::string UsageText();

}  // namespace makedoc
