// doctext.cpp — doctext's command line, the output in the asked encoding,
// and what it tells on standard error: the reader's problems, the count of
// U+FFFD, and with --report the document's facts and every bitmap that
// matched only approximately.
#include "doctext/doctext.h"

#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "cli/cli.h"
#include "doctext/in_order.h"
#include "errors/tool_error.h"
#include "files/files.h"
#include "glyphs/font_choice.h"
#include "glyphs/font_finder.h"
#include "recovery/parallel.h"
#include "recovery/reference_cache.h"
#include "unicode/utf8.h"

namespace doctext {
namespace {

using cli::kExitFailed;
using cli::kExitOk;
using cli::UsageError;

// The defaults and the confidence of 0.50 are plain text here, while Summarise prints
// recovery::kMarkBelow itself. A change to that constant or to a default in Options needs an edit
// here as well.
std::string UsageText() {
  return "usage: doctext [options] DOC.EXE... [-o OUT.TXT | -o FOLDER/]\n"
         "Writes the text of a document executable (standard output without -o,\n"
         "or with -o -). DOC.EXE - reads standard input. Several documents give\n"
         "their texts joined in order, or with -o FOLDER/ one text each (DOC.TXT).\n"
         "Each cell and glyph is recognised among the bitmaps makedoc's fonts draw:\n"
         "exactly for documents makedoc made, else the nearest bitmap whose likeness\n"
         "reaches the threshold; U+FFFD where none does.\n"
         "\n"
         "  -o, --output FILE     the text file to write, or FOLDER/ for one per document\n"
         "  --crlf                CR LF line ends (default LF)\n"
         "  --encoding NAME       output encoding, any iconv knows (default UTF-8)\n"
         "  --threshold X         least likeness of a nearest match, 0 to 1 (default 0.5)\n"
         "  --report[=json]       the document's facts, the bitmaps several characters\n"
         "                        draw alike, and every bitmap matched only approximately\n"
         "                        with its likeness, confidence and runner-up, on standard\n"
         "                        error; those below confidence 0.50 marked\n"
         "  --cjk-font FILE, --cjk-size PX, --narrow-font FILE, --narrow-size PX\n"
         "                        the fonts to recognise (default: makedoc's)\n"
         "  --fonts FOLDER        more fonts for documents drawn with other fonts\n"
         "  --without-font NAME[,NAME...]\n"
         "                        leave out fonts whose family or file name holds a NAME\n"
         "  --help, --version\n";
}

// t starts at -1, outside the range, so a text stod throws on (empty, "abc", a number too large)
// is refused by the same test as 1.5. Trailing characters are caught by used: "0.5x" stops at 3 of
// 4. Writing the range as !(t >= 0 && t <= 1) refuses NaN too, which t < 0 || t > 1 would let
// pass.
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

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  cli::Command c;
  // The sizes accept 1 to 256, which leaves 0 free to mean "not given"; FontOptions relies on
  // that.
  c.Value("-o,--output", &o.output)
      .Value("--encoding", &o.encoding)
      .Value("--threshold", [&](const std::string& v) { o.threshold = ParseThreshold(v); })
      .Value("--cjk-font", &o.cjk_font)
      .Value("--narrow-font", &o.narrow_font)
      .Number("--cjk-size", &o.cjk_size, 1, 256, "a pixel size")
      .Number("--narrow-size", &o.narrow_size, 1, 256, "a pixel size")
      .FlagOrValue("--report", "text", &o.report)
      .Flag("--crlf", &o.crlf)
      .Value("--fonts", [&](const std::string& v) { o.font_folders.push_back(v); })
      .Value("--without-font",
             [&](const std::string& v) {
               // Names are split at commas and empty ones dropped: "Song,,Hei" adds two. An empty
               // name has to stay out, as every font's name holds the empty string. Repeating the
               // option adds to the list.
               std::stringstream names(v);
               for (std::string name; std::getline(names, name, ',');)
                 if (!name.empty()) o.without_fonts.push_back(name);
             })
      .Flag("-h,--help", &o.show_help)
      .Flag("--version", &o.show_version)
      .Files(&o.inputs);
  c.Parse(args);
  // Help and version need no document, so they are let through here and answered in RunDoctext.
  if (!o.show_help && !o.show_version && o.inputs.empty())
    throw UsageError("no document executable given (- reads standard input)");
  if (!o.report.empty() && o.report != "text" && o.report != "json")
    throw UsageError("--report takes 'text' or 'json', not '" + o.report + "'");
  // Standard input can be read to its end only once, so a second "-" would have nothing left to
  // read.
  if (std::count(o.inputs.begin(), o.inputs.end(), std::string(files::kStandardStream)) > 1)
    throw UsageError("standard input (-) given more than once");
  return o;
}

// makedoc's font choice, with what the command line changes.
glyphs::FontChoice FontOptions(const Options& o) {
  // Starts from the defaults of FontChoice and replaces a size only when one was given, so a 0
  // from the options never reaches it.
  glyphs::FontChoice f;
  f.cjk_font = o.cjk_font;  // empty: fontconfig's choice, as makedoc makes it
  f.narrow_font = o.narrow_font;
  if (o.cjk_size) f.cjk_size = o.cjk_size;
  if (o.narrow_size) f.narrow_size = o.narrow_size;
  return f;
}

std::string Utf8Of(const Recovered& text, bool crlf) {
  std::string out;
  // Each entry of lines gets a line end, the last one too, while trailing is added without one.
  // Lines "ab" and trailing "c" with crlf give "ab", CR LF, "c".
  for (const std::u32string& line : text.lines) {
    for (char32_t c : line) out += unicode::EncodeUtf8(c);
    out += crlf ? "\r\n" : "\n";
  }
  for (char32_t c : text.trailing) out += unicode::EncodeUtf8(c);
  return out;
}

// Through iconv; a character the encoding lacks is an error naming it.
std::string Encode(const std::string& utf8, const std::string& encoding, const std::string& input) {
  // These two spellings skip iconv, since the text is UTF-8 already. Another spelling such as
  // "Utf-8" takes the longer way through iconv below.
  if (encoding == "UTF-8" || encoding == "utf-8") return utf8;
  iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
  if (cd == (iconv_t)-1)
    throw errors::ToolError("", "unknown encoding '" + encoding + "' (iconv --list names those known)");
  // Closes the converter on every way out, including the throw in the loop.
  std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
  std::string out;
  // iconv takes a pointer to non-const char for its input but does not write through it, so the
  // cast leaves utf8 unchanged.
  char* in = const_cast<char*>(utf8.data());
  size_t in_left = utf8.size();
  char buffer[4096];
  // Converts in pieces of at most 4096 output bytes. iconv moves in and in_left forward itself, so
  // each round goes on where the last one stopped.
  while (in_left) {
    char* to = buffer;
    size_t to_left = sizeof buffer;
    size_t r = iconv(cd, &in, &in_left, &to, &to_left);
    // Appended before the result is looked at, because iconv may have converted a good part of the
    // input before it reports an error.
    out.append(buffer, (size_t)(to - buffer));
    // E2BIG means only that the buffer is full, so the next round goes on with an empty one. Other
    // errors are about the input at in.
    if (r != (size_t)-1 || errno == E2BIG) continue;
    size_t at = (size_t)(in - utf8.data());
    size_t line = 1 + (size_t)std::count(utf8.begin(), utf8.begin() + (long)at, '\n');
    throw errors::ToolError(input, "line " + std::to_string(line) + " holds a character " +
                                     encoding + " cannot encode; nothing was written");
  }
  return out;
}

// Gives the value itself with two decimals, not a percentage: 0.5 becomes "0.50". Rounding can
// show 0.996 as "1.00", so a match printed as 1.00 need not be exact.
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
  // Every version other than 110 is printed as 1.30 here and in WriteJsonReport; a third version
  // would need both places changed.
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

// Glyphs are numbered in decimal and cells in hexadecimal: id 65 is "glyph 65" when wide, else
// "cell 41h". The JSON report writes 65 for both.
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
    // The twins may include the chosen character itself, which the line has already named, so it
    // is left out here. The JSON report lists the twins unfiltered under "alike".
    for (char32_t c : d.twins)
      if (c != d.match.c) err << " " << unicode::DescribeChar(c);
    err << "\n";
  }
}

void WriteReport(const docfile::Document& doc, const Recovered& text, std::ostream& err) {
  WriteFacts(doc, text, err);
  WriteTies(text.ties, err);
  // Sorted as a copy, since text is const and the JSON report keeps the original order. The least
  // likely matches come first; the stable sort leaves equal ones in the order they had.
  std::vector<Doubt> doubts = text.doubts;
  std::stable_sort(doubts.begin(), doubts.end(), [](const Doubt& a, const Doubt& b) {
    return a.match.likeness < b.match.likeness;
  });
  err << Counted(doubts.size(), "bitmap") << " matched only approximately (likeness, best, next)"
      << (doubts.empty() ? "" : ":") << "\n";
  // A c of 0 means no character was accepted: the line says "none" and leaves out the confidence.
  // The runner-up is tested separately, so it can still be named in that case.
  for (const Doubt& d : doubts) {
    err << "  " << IdOf(d) << " at line " << d.line << ", column " << d.column << ": "
        << Percent(d.match.likeness) << " "
        << (d.match.c ? unicode::DescribeChar(d.match.c) : "none (U+FFFD)");
    if (d.match.runner_up)
      err << "; next " << unicode::DescribeChar(d.match.runner_up) << " "
          << Percent(d.match.runner_likeness);
    if (d.match.c) err << "; confidence " << Percent(d.match.confidence);
    err << (recovery::Marked(d.match) ? " (marked)" : "") << "\n";
  }
}

// Returns s with its quotes around it. Quotes, backslashes and control characters are escaped;
// bytes from 0x20 up, including those of UTF-8 sequences, pass unchanged. The cast to unsigned
// char matters: where char is signed, the byte C3 would be negative and be taken for a control
// character.
std::string Json(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\', out += c;
    else if ((unsigned char)c < 0x20) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x", (unsigned char)c);
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Zero stands for "no character" and becomes null. Otherwise the code has at least four digits,
// U+0041 for A, and grows to five or six above U+FFFF.
std::string JsonChar(char32_t c) {
  if (!c) return "null";
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", (unsigned)c);
  return "{\"code\": \"" + std::string(code) + "\", \"char\": " + Json(unicode::EncodeUtf8(c)) + "}";
}

// One object on one line per document, for programs.
void WriteJsonReport(const std::string& input, const docfile::Document& doc, const Recovered& text,
                     std::ostream& err) {
  // The object goes to the same stream as the warnings and the summary lines, which start with
  // "doctext:", so a program reading it has to pick out the line that starts with a brace.
  err << "{\"document\": " << Json(input) << ", \"version\": \""
      << (doc.version == 110 ? "1.10" : "1.30") << "\", \"glyphs\": " << doc.glyphs_read
      << ", \"text_bytes\": " << doc.text_bytes << ", \"lines\": " << text.lines.size()
      << ", \"characters\": " << text.characters << ", \"approximate\": " << text.approximate
      << ", \"marked\": " << text.marked << ", \"replaced\": " << text.replaced
      << ", \"boxes\": " << text.boxes << ", \"mark_below\": " << recovery::kMarkBelow
      << ", \"bitmaps\": [";
  // Shared by both lists, so that the comma between the last tie and the first doubt is written,
  // and none comes before the very first entry.
  bool first = true;
  for (const auto* list : {&text.ties, &text.doubts})
    for (const Doubt& d : *list) {
      err << (first ? "" : ", ") << "{\"kind\": \"" << (d.wide ? "glyph" : "cell")
          << "\", \"id\": " << d.id << ", \"line\": " << d.line << ", \"column\": " << d.column
          << ", \"best\": " << JsonChar(d.match.c) << ", \"likeness\": " << Percent(d.match.likeness)
          << ", \"confidence\": " << Percent(d.match.confidence)
          << ", \"runner_up\": " << JsonChar(d.match.runner_up)
          << ", \"runner_likeness\": " << Percent(d.match.runner_likeness)
          << ", \"exact\": " << (d.match.exact ? "true" : "false")
          << ", \"marked\": " << (recovery::Marked(d.match) ? "true" : "false") << ", \"alike\": [";
      for (size_t i = 0; i < d.twins.size(); ++i) err << (i ? ", " : "") << JsonChar(d.twins[i]);
      err << "]}";
      first = false;
    }
  err << "]}\n";
}

void Summarise(const Options& o, const std::string& input, const Recovered& text,
               std::ostream& err) {
  // Each count is told only when it is not zero, with or without --report, so a document with none
  // of the three adds nothing.
  if (text.boxes)
    err << "doctext: " << input << ": " << Counted(text.boxes, "character")
        << " drawn as a box (no font had them) and written as U+FFFD\n";
  if (text.replaced)
    err << "doctext: " << input << ": " << text.replaced << " of "
        << Counted(text.characters, "character")
        << " recognised as nothing (likeness below " << Percent(o.threshold)
        << ", or no glyph) and written as U+FFFD\n";
  // Characters and bitmaps are counted separately, as one bitmap can stand for many characters: 40
  // characters and one doubt read "40 characters from 1 bitmap".
  if (text.approximate)
    err << "doctext: " << input << ": " << Counted(text.approximate, "character") << " from "
        << Counted(text.doubts.size(), "bitmap") << " matched only approximately"
        << (text.marked ? ", " + std::to_string(text.marked) + " of them marked below confidence " +
                              Percent(recovery::kMarkBelow)
                        : "")
        << (!o.report.empty() ? "" : " (--report lists them)") << "\n";
}

// One document's text in the asked encoding, and what is told about it.
struct Outcome {
  // May be filled even when failed is set, if the error came after the encoding; Extract looks at
  // failed first and then leaves these bytes out.
  std::string bytes;
  std::string messages;
  bool failed = false;
};

// Does the work for one document without touching shared output: messages go to a stream of its
// own, so documents handled at the same time do not mix their lines. Only the font references are
// shared between calls.
Outcome ExtractOne(const Options& o, const std::string& input, recovery::FontReferences* fonts) {
  Outcome r;
  std::ostringstream err;
  // cli::Run turns an error into an exit code and a message in err, so one bad document does not
  // stop the others.
  r.failed = cli::Run("doctext", err, [&] {
               docfile::Document doc = docfile::OpenDocument(input);
               for (const std::string& p : doc.problems) err << "doctext: warning: " << p << "\n";
               Recovered text = RecoverText(doc, Recogniser{fonts, o.threshold});
               // Encoded before any report is written, so a character the encoding lacks gives its
               // error without a report ahead of it.
               r.bytes = Encode(Utf8Of(text, o.crlf), o.encoding, files::InputName(input));
               if (o.report == "json") {
                 WriteJsonReport(files::InputName(input), doc, text, err);
               } else if (!o.report.empty()) {
                 // The text report does not name its document, so with several inputs a heading
                 // does.
                 if (o.inputs.size() > 1) err << files::InputName(input) << ":\n";
                 WriteReport(doc, text, err);
               }
               Summarise(o, files::InputName(input), text, err);
               return kExitOk;
             }) != kExitOk;
  r.messages = err.str();
  return r;
}

// stat follows symbolic links, so a link to a folder counts as one. A path that is missing or
// cannot be examined gives false.
bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// FOLDER/NAME.TXT for NAME.EXE (name.txt for name.exe); two documents that
// would give one file are refused before any work.
std::vector<std::string> FolderOutputs(const Options& o) {
  // Closing slashes are cut so that the names get just one, but "/" alone is kept: cutting it
  // would leave an empty name.
  std::string folder = o.output;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  std::vector<std::string> names;
  std::map<std::string, std::string> seen;
  for (const std::string& input : o.inputs) {
    std::string stem = files::StemOf(input, "STDIN");
    // One lower-case letter is enough: "Report" gives "Report.txt", while "REPORT" and "1234" give
    // ".TXT". The cast is needed because islower is undefined for negative values other than EOF.
    bool lower = std::any_of(stem.begin(), stem.end(), [](char c) { return std::islower((unsigned char)c); });
    std::string name = folder + "/" + stem + (lower ? ".txt" : ".TXT");
    // emplace leaves an existing entry alone, so at->second is still the earlier input and the
    // message can name both. a/DOC.EXE and b/DOC.EXE meet here, as only the stem goes into the
    // name.
    auto [at, fresh] = seen.emplace(name, input);
    if (!fresh)
      throw UsageError("'" + at->second + "' and '" + input + "' would both be written to '" +
                       name + "'");
    names.push_back(name);
  }
  return names;
}

int Extract(const Options& o, std::ostream& out, std::ostream& err) {
  // Runs before the FontReferences below are made, and a folder that cannot be used ends the run
  // before any document is opened.
  for (const std::string& folder : o.font_folders)
    if (!IsFolder(folder) || !glyphs::AddFontFolder(folder))
      throw cli::Error(folder, "no folder of fonts to read");
  // A name that asks for a folder is enough, and so is an existing folder given without the slash.
  bool into_folder = files::NamesFolder(o.output) || (!o.output.empty() && IsFolder(o.output));
  std::vector<std::string> names;
  // The names come first, so a clash between two documents is refused before the folder is made.
  if (into_folder) names = FolderOutputs(o), files::MakeFolder(o.output);
  recovery::FontReferences fonts(FontOptions(o), recovery::ReferenceCacheFolder(),
                                 o.without_fonts);
  // Sized in advance, so each call of the first lambda below fills its own element and the vector
  // never moves while others are at work.
  std::vector<Outcome> outcomes(o.inputs.size());
  std::string joined;
  size_t failed = 0;
  // The first lambda does the work for one index, and the second hands over its result. The second
  // changes err, joined and failed without a lock, so it depends on being called one at a time and
  // in input order.
  RunInOrder(
      o.inputs.size(), recovery::UsableCores(),
      [&](size_t i) { outcomes[i] = ExtractOne(o, o.inputs[i], &fonts); },
      [&](size_t i) {
        Outcome& r = outcomes[i];
        err << r.messages;
        if (r.failed) {
          ++failed;
        } else if (into_folder) {
          // A text that cannot be written counts as one failed document, and the remaining ones
          // are still handled.
          try {
            files::ReplaceFile(names[i], r.bytes, files::Mode::kData);
          } catch (const cli::Error& e) {
            err << (e.Location().empty() ? "doctext" : e.Location()) << ": error: " << e.what()
                << "\n";
            ++failed;
          }
        } else {
          joined += r.bytes;
        }
        r = Outcome{};  // a long run holds only the joined text
      });
  // With a single document its own error message says enough, so the count is left out.
  if (failed && o.inputs.size() > 1)
    err << "doctext: " << failed << " of " << Counted(o.inputs.size(), "document") << " failed"
        << (into_folder ? "" : "; the joined text was not written") << "\n";
  // One failure holds back the whole joined text, so no output lacks a document unnoticed. With a
  // folder, the texts that succeeded have already been written by now.
  if (failed) return kExitFailed;
  if (!into_folder)
    files::WriteOutput(o.output.empty() ? files::kStandardStream : o.output, joined,
                       files::Mode::kData, out);
  return kExitOk;
}

}  // namespace

int RunDoctext(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return cli::Run("doctext", err, [&] {
    Options o = ParseOptions(args);
    // The comma operator prints first and then yields the exit code as the lambda's result.
    if (o.show_help) return out << UsageText(), kExitOk;
    if (o.show_version) return out << "doctext 1.0 (viewer versions 1.10 and 1.30)\n", kExitOk;
    return Extract(o, out, err);
  });
}

}  // namespace doctext
