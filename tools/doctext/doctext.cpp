// doctext.cpp — doctext's command line, the output in the asked encoding,
// and what it tells on standard error: the reader's problems, the count of
// U+FFFD, and with --report the document's facts and every bitmap that
// matched only approximately.
#include "doctext/doctext.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "errors/tool_error.h"
#include "glyphs/font_choice.h"
#include "payload_writer/payload_writer.h"
#include "recovery/reference_cache.h"
#include "unicode/utf8.h"

namespace doctext {
namespace {

constexpr int kExitOk = 0, kExitFailed = 1, kExitUsage = 2;

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string UsageText() {
  return "usage: doctext [options] DOC.EXE [-o OUT.TXT]\n"
         "Writes the text of a document executable (standard output without -o).\n"
         "Each cell and glyph is recognised among the bitmaps makedoc's fonts draw:\n"
         "exactly for documents makedoc made, else the nearest bitmap whose likeness\n"
         "reaches the threshold; U+FFFD where none does.\n"
         "\n"
         "  -o, --output FILE     the text file to write\n"
         "  --encoding NAME       output encoding, any iconv knows (default UTF-8)\n"
         "  --threshold X         least likeness of a nearest match, 0 to 1 (default 0.6)\n"
         "  --report              the document's facts and every bitmap matched only\n"
         "                        approximately, with its likeness, on standard error\n"
         "  --cjk-font FILE, --cjk-size PX, --narrow-font FILE, --narrow-size PX\n"
         "                        the fonts to recognise (default: makedoc's)\n"
         "  --help, --version\n";
}

double ParseThreshold(const std::string& v) {
  size_t used = 0;
  double t = -1;
  try {
    t = std::stod(v, &used);
  } catch (const std::exception&) {
  }
  if (used != v.size() || !(t >= 0 && t <= 1))
    throw UsageError("--threshold takes a number from 0 to 1, not '" + v + "'");
  return t;
}

int ParseSize(const std::string& name, const std::string& v) {
  size_t used = 0;
  int size = 0;
  try {
    size = std::stoi(v, &used);
  } catch (const std::exception&) {
  }
  if (used != v.size() || size < 1 || size > 256)
    throw UsageError(name + " takes a pixel size from 1 to 256, not '" + v + "'");
  return size;
}

using Setter = std::function<void(Options&, const std::string&)>;

// The options that take a value, as "--name value" or "--name=value".
const std::map<std::string, Setter>& ValueOptions() {
  static const std::map<std::string, Setter> options = {
      {"-o", [](Options& o, const std::string& v) { o.output = v; }},
      {"--output", [](Options& o, const std::string& v) { o.output = v; }},
      {"--encoding", [](Options& o, const std::string& v) { o.encoding = v; }},
      {"--threshold", [](Options& o, const std::string& v) { o.threshold = ParseThreshold(v); }},
      {"--cjk-font", [](Options& o, const std::string& v) { o.cjk_font = v; }},
      {"--without-font", [](Options& o, const std::string& v) { o.without_fonts.push_back(v); }},
      {"--narrow-font", [](Options& o, const std::string& v) { o.narrow_font = v; }},
      {"--cjk-size", [](Options& o, const std::string& v) { o.cjk_size = ParseSize("--cjk-size", v); }},
      {"--narrow-size",
       [](Options& o, const std::string& v) { o.narrow_size = ParseSize("--narrow-size", v); }},
  };
  return options;
}

const std::map<std::string, bool Options::*>& FlagOptions() {
  static const std::map<std::string, bool Options::*> flags = {
      {"-h", &Options::show_help},
      {"--help", &Options::show_help},
      {"--version", &Options::show_version},
      {"--report", &Options::report},
  };
  return flags;
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto flag = FlagOptions().find(arg);
    if (flag != FlagOptions().end()) {
      o.*(flag->second) = true;
      continue;
    }
    size_t eq = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    auto value = ValueOptions().find(arg.substr(0, eq));
    if (value != ValueOptions().end()) {
      if (eq == std::string::npos && i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      value->second(o, eq != std::string::npos ? arg.substr(eq + 1) : args[++i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option '" + arg + "'");
    } else if (o.input.empty()) {
      o.input = arg;
    } else {
      throw UsageError("more than one document given ('" + o.input + "', '" + arg + "')");
    }
  }
  if (!o.show_help && !o.show_version && o.input.empty())
    throw UsageError("no document executable given");
  return o;
}

// makedoc's font choice, with what the command line changes.
glyphs::FontChoice FontOptions(const Options& o) {
  glyphs::FontChoice f;
  f.cjk_font = o.cjk_font;  // empty: fontconfig's choice, as makedoc makes it
  f.narrow_font = o.narrow_font;
  if (o.cjk_size) f.cjk_size = o.cjk_size;
  if (o.narrow_size) f.narrow_size = o.narrow_size;
  return f;
}

std::string Utf8Of(const Recovered& text) {
  std::string out;
  for (const std::u32string& line : text.lines) {
    for (char32_t c : line) out += unicode::EncodeUtf8(c);
    out += '\n';
  }
  for (char32_t c : text.trailing) out += unicode::EncodeUtf8(c);
  return out;
}

// Through iconv; a character the encoding lacks is an error naming it.
std::string Encode(const std::string& utf8, const std::string& encoding) {
  if (encoding == "UTF-8" || encoding == "utf-8") return utf8;
  iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
  if (cd == (iconv_t)-1)
    throw errors::ToolError("", "unknown encoding '" + encoding + "' (iconv --list names those known)");
  std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
  std::string out;
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char buffer[4096];
  while (in_left) {
    char* to = buffer;
    size_t to_left = sizeof buffer;
    size_t r = iconv(cd, &in, &in_left, &to, &to_left);
    out.append(buffer, (size_t)(to - buffer));
    if (r != (size_t)-1 || errno == E2BIG) continue;
    size_t at = (size_t)(in - utf8.data());
    size_t line = 1 + (size_t)std::count(utf8.begin(), utf8.begin() + (long)at, '\n');
    throw errors::ToolError("", "line " + std::to_string(line) + " holds a character " +
                                     encoding + " cannot encode; nothing was written");
  }
  return out;
}

std::string Percent(double v) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

// "1 character", "2 characters".
std::string Counted(size_t n, const std::string& noun) {
  return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

void WriteFacts(const docfile::Document& doc, const Recovered& text, std::ostream& err) {
  const docfile::Image& im = doc.image;
  docfile::Settings s = doc.SavedSettings();
  err << "version " << (doc.version == 110 ? "1.10" : "1.30") << ", "
      << (im.stub_kind == docfile::StubKind::kOwnStub ? "our stub" : "another stub's layout")
      << ", payload at file offset " << im.bytes << "\n"
      << Counted(doc.glyphs_read, "glyph") << ", " << Counted(doc.text_bytes, "byte")
      << " of text, " << Counted(text.lines.size(), "line") << "\n";
  if (s.present && doc.version == 130) {  // 1.10 saves no settings
    char line[96];
    std::snprintf(line, sizeof line, "saved settings: colours %02Xh on %02Xh, Hercules shift %02Xh\n",
                  s.text, s.background, s.sync);
    err << line;
  }
}

std::string IdOf(const Doubt& d) {
  char id[32];
  std::snprintf(id, sizeof id, d.wide ? "glyph %u" : "cell %02Xh", d.id);
  return id;
}

void WriteTies(const std::vector<Doubt>& ties, std::ostream& err) {
  if (ties.empty()) return;
  err << Counted(ties.size(), "bitmap") << " drawn exactly alike by several characters"
      << " (the one chosen, the others):\n";
  for (const Doubt& d : ties) {
    err << "  " << IdOf(d) << " at line " << d.line << ", column " << d.column << ": "
        << unicode::DescribeChar(d.match.c) << "; also";
    for (char32_t c : d.twins)
      if (c != d.match.c) err << " " << unicode::DescribeChar(c);
    err << "\n";
  }
}

void WriteReport(const docfile::Document& doc, const Recovered& text, std::ostream& err) {
  WriteFacts(doc, text, err);
  WriteTies(text.ties, err);
  std::vector<Doubt> doubts = text.doubts;
  std::stable_sort(doubts.begin(), doubts.end(), [](const Doubt& a, const Doubt& b) {
    return a.match.confidence < b.match.confidence;
  });
  err << Counted(doubts.size(), "bitmap") << " matched only approximately (likeness, best, next)"
      << (doubts.empty() ? "" : ":") << "\n";
  for (const Doubt& d : doubts) {
    err << "  " << IdOf(d) << " at line " << d.line << ", column " << d.column << ": "
        << Percent(d.match.confidence) << " "
        << (d.match.c ? unicode::DescribeChar(d.match.c) : "none (U+FFFD)");
    if (d.match.runner_up)
      err << "; next " << unicode::DescribeChar(d.match.runner_up) << " "
          << Percent(d.match.runner_confidence);
    err << "\n";
  }
}

void Summarise(const Options& o, const Recovered& text, std::ostream& err) {
  if (text.boxes)
    err << "doctext: " << o.input << ": " << Counted(text.boxes, "character")
        << " drawn as a box (no font had them) and written as U+FFFD\n";
  if (text.replaced)
    err << "doctext: " << o.input << ": " << text.replaced << " of "
        << Counted(text.characters, "character")
        << " recognised as nothing (likeness below " << Percent(o.threshold)
        << ", or no glyph) and written as U+FFFD\n";
  if (text.approximate)
    err << "doctext: " << o.input << ": " << Counted(text.approximate, "character") << " from "
        << Counted(text.doubts.size(), "bitmap") << " matched only approximately"
        << (o.report ? "" : " (--report lists them)") << "\n";
}

void Extract(const Options& o, std::ostream& out, std::ostream& err) {
  docfile::Document doc = docfile::OpenDocument(o.input);
  for (const std::string& p : doc.problems) err << "doctext: warning: " << p << "\n";
  recovery::FontReferences fonts(FontOptions(o), recovery::ReferenceCacheFolder(),
                                 o.without_fonts);
  Recovered text = RecoverText(doc, Recogniser{&fonts, o.threshold});
  std::string bytes = Encode(Utf8Of(text), o.encoding);
  if (o.report) WriteReport(doc, text, err);
  Summarise(o, text, err);
  if (o.output.empty()) {
    out << bytes;
    return;
  }
  std::string error;
  if (!payload::WriteFileAtomically(o.output, std::vector<uint8_t>(bytes.begin(), bytes.end()),
                                    &error))
    throw errors::ToolError("", error);
}

}  // namespace

int RunDoctext(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options o;
  try {
    o = ParseOptions(args);
  } catch (const UsageError& e) {
    err << "doctext: " << e.what() << "\n(doctext --help shows the options)\n";
    return kExitUsage;
  }
  if (o.show_help) return out << UsageText(), kExitOk;
  if (o.show_version) return out << "doctext 1.0 (viewer versions 1.10 and 1.30)\n", kExitOk;
  try {
    Extract(o, out, err);
  } catch (const errors::ToolError& e) {
    err << (e.Location().empty() ? "doctext" : e.Location()) << ": error: " << e.what() << "\n";
    return kExitFailed;
  } catch (const std::exception& e) {  // DocumentError (it names the file), or the system's
    err << "doctext: error: " << e.what() << "\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace doctext
