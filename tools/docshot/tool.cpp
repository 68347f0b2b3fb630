// tool.cpp — docshot from the command line to the PNG: reading the options
// and the document, choosing the version, and either taking the shot with
// this program's core or, as the front, running the sibling program built
// with the document's version. Host side only.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/cli.h"
#include "docfile/docfile.h"
#include "docshot/docshot.h"
#include "docshot/pages.h"

namespace docshot {

namespace {

namespace fs = std::filesystem;

std::string SiblingOf(int version) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw ShotError("cannot find docshot's own folder: " + ec.message());
  return (self.parent_path() / ("docshot" + std::to_string(version))).string();
}

// docshot110 or docshot130 beside this program, with the same arguments.
int RunSibling(char** argv, int version) {
  std::string sibling = SiblingOf(version);
  argv[0] = sibling.data();
  execv(sibling.c_str(), argv);
  throw ShotError("cannot run " + sibling + ": " + std::strerror(errno));
}

// A damaged file is still shot as the PC shows it (the viewer's own
// message); the reader says first what is wrong with it.
void WarnIfDamaged(const Options& options, int version) {
  try {
    docfile::OpenDocument(options.input, version);
  } catch (const docfile::DocumentError& e) {
    std::cerr << "docshot: warning: " << e.what() << "\n";
  }
}

// The document's own digit cells, for the sheet's page numbers.
std::array<std::array<uint8_t, 15>, 10> Digits(const Options& options, int version) {
  std::array<std::array<uint8_t, 15>, 10> digits{};
  try {
    docfile::Document doc = docfile::OpenDocument(options.input, version);
    for (int d = 0; d < 10; ++d) digits[(size_t)d] = doc.CellBitmap((uint8_t)('0' + d));
  } catch (const docfile::DocumentError&) {
  }  // told by WarnIfDamaged; the sheet has no pages then
  return digits;
}

// -o FOLDER/: the picture inside it, named after the document; the pages'
// and the sheet's folder made when missing.
Options WithOutputFolder(Options options) {
  if (files::NamesFolder(options.output)) {
    files::MakeFolder(options.output);
    options.output += files::StemOf(options.input, "DOC") + ".png";
  } else if (options.pages || options.sheet) {
    files::MakeFolderOf(options.output);
  }
  return options;
}

int Shoot(const Options& asked, int version, const std::function<void()>& program) {
  Options options = WithOutputFolder(asked);
  WarnIfDamaged(options, version);
  bool whole = options.pages || options.sheet;
  PageWriter writer(options, Digits(options, version));
  Shot shot = whole ? TakeShot(options, program, [&](const sim::Picture& p) { writer.Add(p); })
                    : TakeShot(options, program);
  if (!shot.graphics_shown) {
    std::string dos_path =
        options.dos_path.empty() ? DefaultDosPath(options.input) : options.dos_path;
    std::string said = shot.console;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    if (whole)
      throw ShotError(options.input + ": no page to picture: the viewer showed no graphics page" +
                      (said.empty() ? std::string() : "; it said: " + said));
    std::cerr << "docshot: " << options.input << ": the viewer "
              << (shot.ending == sim::Ending::kExited ? "ended" : "waits")
              << " without showing a graphics page"
              << (said.empty() ? std::string() : ("; it said: " + said))
              << " (the picture shows the text screen)\n";
    WritePng(options.output, AsAsked(options, TextScreenPicture(TextScreenAfter(
                                 dos_path, shot.console, shot.ending == sim::Ending::kExited))));
    return 0;
  }
  if (shot.ending == sim::Ending::kWaitingForKey && !shot.in_adapter_mode)
    std::cerr << "docshot: warning: " << options.input << ": the viewer did not detect the "
              << NameOf(options.adapter) << " adapter; the picture shows what it chose\n";
  if (!whole) {
    WritePng(options.output, AsAsked(options, shot.picture));
  } else if (writer.Finish() == 0) {
    throw ShotError(options.input + ": no page to picture (the viewer ended before it waited "
                    "for a key)");
  }
  return 0;
}

}  // namespace

int RunTool(int argc, char** argv, int version, const std::function<void()>& viewer,
            const std::function<void()>& menu) {
  return cli::Run("docshot", std::cerr, [&] {
    Options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) return std::cout << Usage(), 0;
    if (options.show_version)
      return std::cout << "docshot " << kDocshotVersion << " (viewer versions 1.10 and 1.30)\n", 0;
    std::vector<uint8_t> bytes = ReadFileBytes(options.input);  // "-": standard input
    DocumentFacts facts = ReadDocumentFacts(bytes, files::InputName(options.input));
    int wanted = ChooseVersion(options, facts);
    bool piped = files::IsStream(options.input);
    if (version == 0) {
      if (piped) files::StandardInputFrom(bytes);  // the sibling reads it again
      return RunSibling(argv, wanted);
    }
    if (wanted != version)
      throw ShotError(files::InputName(options.input) + ": a " + std::to_string(wanted) +
                      " document; this program runs the " + std::to_string(version) +
                      " viewer (use docshot)");
    std::unique_ptr<files::TemporaryCopy> copy;  // the run needs a file
    if (piped) {
      copy = std::make_unique<files::TemporaryCopy>(bytes, "DOC.EXE");
      options.input = copy->Path();
    }
    return Shoot(options, version, facts.menu && menu ? menu : viewer);
  });
}

}  // namespace docshot
