// options.cpp — docshot's command line and the names of the keys it can
// press. Host side only.
#include <strings.h>

#include <cstring>

#include "cli/cli.h"
#include "docfile/docfile.h"
#include "docshot/docshot.h"
#include "viewer/keys.h"

namespace docshot {

namespace {

// Names of more than one letter match in any case; Y, y, N and n are
// different keys.
bool SameName(const std::string& given, const char* name) {
  if (std::strlen(name) == 1) return given == name;
  return strcasecmp(given.c_str(), name) == 0;
}

Adapter AdapterOf(const std::string& name) {
  Adapter adapter;
  if (pcrun::AdapterNamed(name, &adapter)) return adapter;
  throw UsageError("unknown adapter '" + name + "' (" + pcrun::AdapterNameList(", ", " or ") + ")");
}

int VersionOf(const std::string& text) {
  // VersionNamed gives 0 for a text it does not know; declaring the variable inside the if lets
  // that 0 fall through to the error.
  if (int version = docfile::VersionNamed(text)) return version;
  throw UsageError("unknown viewer version '" + text + "' (110 or 130)");
}

}  // namespace

// The adapter names come from pcrun, where AdapterOf also looks them up, so the two stay in step.
// The keys, the versions and the range of --scale are plain text: a change to kKeyTable or to the
// limits in ParseOptions needs an edit here too.
std::string Usage() {
  return "usage: docshot [--adapter " + pcrun::AdapterNameList("|", "|") +
         "] [--keys LIST] [--path DOSPATH]\n"
         "               [--viewer 110|130] [--saved-copy FILE] DOC.EXE -o OUT.PNG\n"
         "Runs the document executable's viewer on a simulated PC with the adapter\n"
         "(default vga), presses the keys of LIST one by one whenever it waits for\n"
         "one (comma-separated: F1 F2 F5-F9 Home Up PgUp End Down PgDn Esc Y y N n Enter)\n"
         "and writes the screen as it then looks. The viewer runs on a copy of DOC.EXE\n"
         "on a drive C: of its own, as DOSPATH (default C:\\ and the name upper-cased):\n"
         "DOC.EXE stays as it is; --saved-copy writes the copy as the run left it\n"
         "(after a save with F9, say) to FILE. --viewer runs the viewer of that\n"
         "version whatever the stub says. DOC.EXE - reads standard input, -o -\n"
         "writes standard output. A document that shows no graphics page (no data,\n"
         "not enough memory, no adapter) gives a picture of DOS's text screen.\n"
         "\n"
         "Whole documents, after the keys:\n"
         "  --pages      every page as its own picture, OUT-001.PNG, OUT-002.PNG, ...:\n"
         "               the page shown, then what each PgDn shows until the last page\n"
         "  --sheet      all pages at half size in one contact sheet OUT.PNG, numbered\n"
         "  --aspect     at the screen's proportions: CGA rows doubled, EGA and Hercules\n"
         "               stretched to 640x480\n"
         "  --scale N    every pixel N x N (1 to 8)\n"
         "  --help, --version\n"
         "-o FOLDER/ writes FOLDER/NAME.png, NAME the document's; the folder of the\n"
         "pages and of the sheet is made when it is missing.\n";
}

uint16_t KeyWordOf(const std::string& name) {
  // The first matching entry wins, so of two entries with the same name the second could not be
  // reached.
  for (const KeyEntry& k : kKeyTable)
    if (SameName(name, k.name)) return k.word;
  throw UsageError("unknown key '" + name + "'");
}

std::vector<uint16_t> ParseKeys(const std::string& list) {
  std::vector<uint16_t> keys;
  // Without this an empty list would reach KeyWordOf as one empty name, since the loop handles at
  // least one item.
  if (list.empty()) return keys;
  size_t from = 0;
  for (;;) {
    size_t comma = list.find(',', from);
    // With no comma left, comma is npos and the count comma - from is huge; substr cuts it at the
    // end of the list. "F9,Y" gives from 0 and comma 2, so "F9", then from 3 and no comma, so "Y".
    // An empty item, as in "F9,,Y", is looked up as an empty name, not skipped.
    keys.push_back(KeyWordOf(list.substr(from, comma - from)));
    if (comma == std::string::npos) return keys;
    from = comma + 1;
  }
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  cli::Command c;
  // Each entry is tied to a field of o or to a lambda that stores into one, so o has to outlive
  // the Parse call below.
  c.Value("--adapter", [&](const std::string& v) { o.adapter = AdapterOf(v); })
      .Value("--keys", [&](const std::string& v) { o.keys = ParseKeys(v); })
      .Value("--path",
             [&](const std::string& v) {
               if (v.empty()) throw UsageError("--path needs a DOS path");
               o.dos_path = v;
             })
      .Flag("--pages", &o.pages)
      .Flag("--sheet", &o.sheet)
      .Flag("--aspect", &o.aspect)
      .Number("--scale", &o.scale, 1, 8, "a whole number")
      .Value("--saved-copy", &o.saved_copy)
      .Value("--viewer", [&](const std::string& v) { o.version = VersionOf(v); })
      .Value("-o", &o.output)
      .Flag("-h,--help", &o.help)
      .Flag("--version", &o.show_version)
      .File(&o.input, "document");
  c.Parse(args);
  // Returned before the checks below, so that --help and --version work without a document or -o.
  if (o.help || o.show_version) return o;
  if (o.input.empty()) throw UsageError("no document executable given (- reads standard input)");
  if (o.output.empty())
    throw UsageError("no output file given (-o OUT.PNG, -o - for standard output)");
  // Tested after parsing because -o may stand before or after --pages. Standard output has no name
  // from which the pages' file names could be made.
  if ((o.pages || o.sheet) && o.output == "-")
    throw UsageError("--pages and --sheet write files named after -o; they need a name, not '-'");
  return o;
}

}  // namespace docshot
