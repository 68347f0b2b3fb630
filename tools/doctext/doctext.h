// doctext.h — the text of a document executable back out, from the command
// line: the recognising itself is host/recovery's. A library, so its stages
// can be tested without a process. Host side only.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "docfile/docfile.h"
#include "recovery/recover.h"

namespace doctext {

using recovery::Bits;
using recovery::BitsOf;
using recovery::Doubt;
using recovery::kReplacement;
using recovery::Match;
using recovery::Matcher;
using recovery::Recogniser;
using recovery::Recovered;
using recovery::RecoverText;
using recovery::Reference;

constexpr double kDefaultThreshold = 0.5;

struct Options {
  std::vector<std::string> inputs;  // "-": standard input
  std::string output;  // empty or "-": standard output; FOLDER/: a text per document
  bool crlf = false;   // CR LF line ends instead of LF
  std::string encoding = "UTF-8";
  double threshold = kDefaultThreshold;
  std::string report;  // "", "text" or "json"
  std::string cjk_font, narrow_font;  // empty: makedoc's defaults
  int cjk_size = 0, narrow_size = 0;  // 0: makedoc's defaults
  std::vector<std::string> without_fonts;  // families left out of the references
  std::vector<std::string> font_folders;   // more fonts to recognise with (--fonts)
  bool show_help = false, show_version = false;
};

// The whole program: args without the program name. Text to `out` unless
// -o names a file or folder; messages and the report to `err`. Several
// documents are read at once, one per core; into a folder each gives its
// own text, a bad one told and passed over; else their texts are joined in
// order. Returns the exit code: 1 when any document failed.
int RunDoctext(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace doctext
