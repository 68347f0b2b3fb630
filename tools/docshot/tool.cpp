// tool.cpp — docshot from the command line to the PNG: reading the options
// and the document, choosing the version, and either taking the shot with
// this program's core or, as the front, running the sibling program built
// with the document's version. Host side only.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "docfile/docfile.h"
#include "docshot/docshot.h"
#include "docshot/pages.h"

extern char** environ;

namespace docshot {

namespace {

namespace fs = std::filesystem;

// A document read from standard input, kept in a folder of its own as
// long as the run needs it.
class StdinCopy {
 public:
  StdinCopy() {
    std::string pattern = (fs::temp_directory_path() / "docshot-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw ShotError("cannot make a folder for standard input");
    folder_ = pattern;
    path_ = (folder_ / "DOC.EXE").string();
    std::vector<char> bytes((std::istreambuf_iterator<char>(std::cin)), {});
    std::ofstream out(path_, std::ios::binary);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out) throw ShotError("cannot keep the document from standard input");
  }
  ~StdinCopy() {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  fs::path folder_;
  std::string path_;
};

std::string SiblingOf(int version) {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) throw ShotError("cannot find docshot's own folder: " + ec.message());
  return (self.parent_path() / ("docshot" + std::to_string(version))).string();
}

// docshot110 or docshot130 beside this program, with the same arguments
// (the document from standard input given as the file it was kept in).
int RunSibling(char** argv, int version, const StdinCopy* copy) {
  std::string sibling = SiblingOf(version);
  std::vector<std::string> args(
      argv, argv + [&] {
        int n = 0;
        while (argv[n]) ++n;
        return n;
      }());
  args[0] = sibling;
  if (copy)
    for (std::string& a : args)
      if (a == kStandardStream && &a != &args[0]) {
        a = copy->Path();
        break;
      }
  std::vector<char*> list;
  for (std::string& a : args) list.push_back(a.data());
  list.push_back(nullptr);
  if (!copy) {
    execv(sibling.c_str(), list.data());
    throw ShotError("cannot run " + sibling + ": " + std::strerror(errno));
  }
  pid_t pid = 0;
  if (posix_spawn(&pid, sibling.c_str(), nullptr, nullptr, list.data(), environ) != 0)
    throw ShotError("cannot run " + sibling + ": " + std::strerror(errno));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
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
  try {
    Options options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::cout << Usage();
      return 0;
    }
    if (options.show_version) {
      std::cout << "docshot " << kDocshotVersion << " (viewer versions 1.10 and 1.30)\n";
      return 0;
    }
    std::unique_ptr<StdinCopy> copy;
    if (options.input == kStandardStream) {
      copy = std::make_unique<StdinCopy>();
      options.input = copy->Path();
    }
    DocumentFacts facts = ReadDocumentFacts(ReadFileBytes(options.input), options.input);
    int wanted = ChooseVersion(options, facts);
    if (version == 0) return RunSibling(argv, wanted, copy.get());
    if (wanted != version)
      throw ShotError(options.input + ": a " + std::to_string(wanted) +
                      " document; this program runs the " + std::to_string(version) +
                      " viewer (use docshot)");
    return Shoot(options, version, facts.menu && menu ? menu : viewer);
  } catch (const UsageError& e) {
    std::cerr << "docshot: " << e.what() << "\n(docshot --help shows the options)\n";
    return kExitUsage;
  } catch (const ShotError& e) {
    std::cerr << "docshot: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace docshot
