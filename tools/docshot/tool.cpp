// tool.cpp — docshot from the command line to the PNG: reading the options
// and the document, choosing the version, and either taking the shot with
// this program's core or, as the front, running the sibling program built
// with the document's version. Host side only.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "docfile/docfile.h"
#include "docshot/docshot.h"
#include "docshot/pages.h"

namespace docshot {

namespace {

namespace fs = std::filesystem;

// docshot110 or docshot130 beside this program, with the same arguments.
[[noreturn]] void RunSibling(char** argv, int version) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw ShotError("cannot find docshot's own folder: " + ec.message());
  std::string sibling = (self.parent_path() / ("docshot" + std::to_string(version))).string();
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
    for (int d = 0; d < 10; ++d) digits[(size_t)d] = doc.CellOf((uint8_t)('0' + d));
  } catch (const docfile::DocumentError&) {
  }  // told by WarnIfDamaged; the sheet has no pages then
  return digits;
}

int Shoot(const Options& options, int version, const std::function<void()>& program) {
  WarnIfDamaged(options, version);
  bool whole = options.pages || options.sheet;
  PageWriter writer(options, Digits(options, version));
  Shot shot = whole ? TakeShot(options, program, [&](const sim::Picture& p) { writer.Add(p); })
                    : TakeShot(options, program);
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

int RunTool(int argc, char** argv, int version, const std::function<void()>& program) {
  try {
    Options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::cout << Usage();
      return 0;
    }
    DocumentFacts facts = ReadDocumentFacts(ReadFileBytes(options.input), options.input);
    int wanted = ChooseVersion(options, facts);
    if (version == 0) RunSibling(argv, wanted);
    if (wanted != version)
      throw ShotError(options.input + ": a " + std::to_string(wanted) +
                      " document; this program runs the " + std::to_string(version) +
                      " viewer (use docshot)");
    return Shoot(options, version, program);
  } catch (const ShotError& e) {
    std::cerr << "docshot: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace docshot
