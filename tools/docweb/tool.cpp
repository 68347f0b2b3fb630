// tool.cpp — docweb from the command line to the files: the options, the
// document and its version, the sibling program of that version (as the
// front), the check that its viewer shows a page, the browser build's
// files, and the folder or single file written through temporary files and
// renames. Host side only.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/cli.h"
#include "docfile/docfile.h"
#include "pcrun/pcrun.h"
#include "docweb/docweb.h"
#include "files/files.h"

namespace docweb {

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) { return files::ReadInput(path); }

std::string ReadText(const std::string& path) { return files::ReadInputText(path); }

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, bool executable) {
  files::ReplaceFile(path, bytes, executable ? files::Mode::kExecutable : files::Mode::kData);
}

void WriteText(const std::string& path, const std::string& text) {
  files::ReplaceFile(path, text, files::Mode::kData);
}

// docweb110 or docweb130 beside this program, with the same arguments.
int RunSibling(char** argv, int version) {
  std::error_code ec;
  // On Linux this link names the running executable itself, so the sibling is found whatever the
  // working directory or PATH, and also when docweb was started through a symbolic link.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw WebError("cannot find docweb's own folder: " + ec.message());
  std::string sibling = (self.parent_path() / ("docweb" + std::to_string(version))).string();
  // The argument array takes a plain pointer into the string, so sibling has to stay alive and
  // unchanged until execv has run.
  argv[0] = sibling.data();
  // On success execv replaces this process and does not come back; reaching the next line
  // therefore already means failure, with errno still holding the reason.
  execv(sibling.c_str(), argv);
  throw WebError("cannot run " + sibling + ": " + std::strerror(errno));
}

}  // namespace

std::string Usage() {
  return "usage: docweb [--single-file] [--viewer 110|130] DOC.EXE -o DIR|FILE.html\n"
         "       docweb NAME1.EXE NAME2.EXE ... -o DIR, or docweb NAME.EXE -o DIR (a menu)\n"
         "Writes the document executable as a web page: DIR gets index.html, the\n"
         "browser build of the document's viewer (viewer110 or viewer130, .js and\n"
         ".wasm) and the document; any static web server can serve the folder.\n"
         "With --single-file, FILE.html holds all of it and also opens from disk.\n"
         "The viewer's version is the one the stub names; --viewer gives it for a\n"
         "stub that names none. A document its viewer ends on before it shows a\n"
         "page (no data, damaged, too large for the memory) is refused with what\n"
         "the viewer said. DOC.EXE - reads standard input; -o - writes the single\n"
         "HTML file to standard output. Several volumes of one work, or the menu\n"
         "makedoc --split writes beside them, make a site: DIR/index.html lists\n"
         "the volumes, DIR/NAME1/ and so on hold their pages, each linked to the\n"
         "previous and the next volume and to the list, its search looking in the\n"
         "other volumes too. A site is always a folder (no --single-file, no -o -).\n"
         "  --help, --version\n";
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options o;
  cli::Command c;
  c.Flag("-h,--help", &o.help)
      .Flag("--version", &o.show_version)
      .Flag("--single-file", &o.single_file)
      .Value("--viewer",
             [&](const std::string& v) {
               // A result of zero stands for a name that is no known version, and zero is also
               // what the viewer option holds when it was not given, so it must be refused here.
               o.viewer = docfile::VersionNamed(v);
               if (!o.viewer) throw UsageError("unknown viewer version '" + v + "' (110 or 130)");
             })
      .Value("-o",
             [&](const std::string& v) {
               if (v.empty()) throw UsageError("-o needs a value");
               o.output = v;
             })
      .Files(&o.more_inputs);
  c.Parse(args);
  // Leaves before the checks below, so that asking for help or the version works without a
  // document or an output.
  if (o.help || o.show_version) return o;
  // The parser collects all file names in more_inputs; the first one moves to input. A.EXE B.EXE
  // C.EXE ends as input A.EXE and more_inputs B.EXE, C.EXE. An empty more_inputs thus means a
  // single file, which SiteVolumes and WriteVolumeSite take as a possible menu.
  if (!o.more_inputs.empty()) {
    o.input = o.more_inputs.front();
    o.more_inputs.erase(o.more_inputs.begin());
  }
  if (o.input.empty()) throw UsageError("no document executable given (- reads standard input)");
  if (o.output.empty())
    throw UsageError(o.single_file ? "no output file given (-o FILE.html)"
                                   : "no output folder given (-o DIR)");
  return o;
}

Assets ReadAssets(const std::string& dir, int version) {
  Assets a;
  std::string module = dir + "/" + ModuleName(version);
  // Only the module's .wasm is tested up front, to explain how to get the build; the other files
  // are simply read.
  if (!fs::exists(module + ".wasm"))
    throw WebError(module +
                   ".wasm: the browser build is missing (build with emscripten "
                   "installed: scripts/install-deps.sh, then scripts/build.sh)");
  a.page_html = ReadText(dir + "/page.html");
  a.page_css = ReadText(dir + "/page.css");
  a.page_js = ReadText(dir + "/page.js");
  a.icon_svg = ReadText(dir + "/icon.svg");
  a.site_css = ReadText(dir + "/" + kSiteStyle);
  a.site_js = ReadText(dir + "/" + kSiteScript);
  a.module_js = ReadText(module + ".js");
  a.module_wasm = ReadBytes(module + ".wasm");
  return a;
}

// Gathers what the page needs to know of one document and turns down input that cannot be shown.
// RunTool uses it before it knows which viewer is wanted, and WriteVolumeSite calls it again for
// each volume.
PageDocument ReadPageDocument(const std::string& path, int viewer) {
  PageDocument doc;
  doc.bytes = ReadBytes(path);
  std::string named = files::IsStream(path) ? "DOC.EXE" : path;  // standard input
  doc.name = fs::path(named).filename().string();
  doc.dos_path = pcrun::DefaultDosPath(named);
  pcrun::DocumentFacts facts = pcrun::ReadDocumentFacts(doc.bytes, files::InputName(path));
  // The reader's choice wins even over a version the stub names, and since RunTool picks the
  // sibling from this field, it also decides which program runs.
  if (viewer) facts.version = viewer;
  if (facts.version == 0)
    throw WebError(path +
                   ": not a document executable (its stub names no version; "
                   "give --viewer 110 or 130)");
  // An offset equal to the size is refused too: in a file of 5000 bytes the last byte is at 4999,
  // so a payload at 5000 would be empty.
  if (facts.payload_offset >= doc.bytes.size())
    throw WebError(path + ": holds no document (nothing follows the stub)");
  doc.version = facts.version;
  doc.payload_at = facts.payload_offset;
  try {
    // Only a 130 document is parsed for its colour setting; for 110 the field keeps its initial
    // value.
    if (doc.version == 130) doc.colour_at = docfile::ReadImage(doc.bytes).colour_setting_at;
  } catch (const docfile::DocumentError& e) {
    throw WebError(path + ": " + e.what());
  }
  return doc;
}

void WriteSite(const Options& options, const PageDocument& doc, const std::string& asset_dir) {
  // The assets are read before any output is touched, so a missing browser build leaves an
  // existing folder or file as it was.
  Assets assets = ReadAssets(asset_dir, doc.version);
  TextMap text = MapCharacters(doc);
  // Tested before single_file, so -o - gives the single page even without that option.
  if (files::IsStream(options.output)) {  // one page is all standard output can take
    std::string page = SingleFilePage(assets, doc, text);
    files::WriteStandardOutput(std::cout, page.data(), page.size());
    return;
  }
  if (options.single_file) {
    if (fs::is_directory(options.output))
      throw WebError(options.output + ": is a folder (--single-file writes one HTML file)");
    WriteText(options.output, SingleFilePage(assets, doc, text));
    return;
  }
  std::string module = ModuleName(doc.version);
  // The document is stored under its own name in the same folder as these three, so an equal name
  // would make one file overwrite the other.
  for (const std::string& ours : {std::string("index.html"), module + ".js", module + ".wasm"})
    if (doc.name == ours)
      throw WebError(options.input + ": the page needs the name " + ours + " for itself");
  files::MakeFolder(options.output);
  std::string dir = options.output;
  if (!files::NamesFolder(dir)) dir += "/";
  WriteFile(dir + doc.name, doc.bytes, true);
  WriteFile(dir + module + ".wasm", assets.module_wasm, false);
  WriteText(dir + module + ".js", assets.module_js);
  WriteText(dir + "index.html", FolderPage(assets, doc, text));  // last: the page finds all it needs
}

// A version of 0 makes this the front, which only reads the document far enough to choose a
// sibling; 110 or 130 makes it the program that does the work with the viewer linked to it. Errors
// are thrown from any depth and end in cli::Run.
int RunTool(int argc, char** argv, const std::string& asset_dir, int version,
            const std::function<void()>& program) {
  return cli::Run("docweb", std::cerr, [&] {
    Options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    // The comma expression prints first and then yields 0 as the exit status.
    if (options.help) return std::cout << Usage(), 0;
    if (options.show_version)
      return std::cout << "docweb " << kDocwebVersion << " (viewer versions 1.10 and 1.30)\n", 0;
    PageDocument doc = ReadPageDocument(options.input, options.viewer);
    if (version == 0) {
      // The sibling reads standard input again: it gets the same bytes.
      if (files::IsStream(options.input)) files::StandardInputFrom(doc.bytes);
      // The sibling gets the arguments as they came and parses them again, so nothing worked out
      // here is passed on.
      return RunSibling(argv, doc.version);
    }
    if (doc.version != version)
      throw WebError(options.input + ": a " + std::to_string(doc.version) +
                     " document; this program runs the " + std::to_string(version) +
                     " viewer (use docweb)");
    // Declared outside the if so that the copy lasts through the viewer's run and the writing
    // below. Once input is its path, IsStream no longer tells that standard input was read; a
    // non-null copy does.
    std::unique_ptr<files::TemporaryCopy> copy;  // the run needs a file
    if (files::IsStream(options.input)) {
      copy = std::make_unique<files::TemporaryCopy>(doc.bytes, doc.name);
      options.input = copy->Path();
    }
    // An empty list means one ordinary document, which goes on to the single page below.
    std::vector<std::string> volumes = SiteVolumes(options);
    if (!volumes.empty() && copy && options.more_inputs.empty())
      throw WebError("-: a menu read from standard input; give its file, which lies beside its "
                     "volumes");
    if (!volumes.empty()) {
      WriteVolumeSite(options, volumes, asset_dir, program);
      return 0;
    }
    // Runs ahead of WriteSite so that a document refused here leaves no output behind.
    CheckShowsPage(options, doc, program);
    WriteSite(options, doc, asset_dir);
    return 0;
  });
}

}  // namespace docweb
