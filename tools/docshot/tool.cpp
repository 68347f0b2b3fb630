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

int Shoot(const Options& options, int version, const std::function<void()>& program) {
  WarnIfDamaged(options, version);
  Shot shot = TakeShot(options, program);
  if (shot.ending == sim::Ending::kWaitingForKey && !shot.in_adapter_mode)
    std::cerr << "docshot: warning: " << options.input << ": the viewer did not detect the "
              << NameOf(options.adapter) << " adapter; the picture shows what it chose\n";
  WritePng(options.output, shot.picture);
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
