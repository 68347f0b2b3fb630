// files_test.cpp — the tools' file layer: an output is written whole or not
// at all, with its own permissions, never through a link or over a device or
// a folder, and nothing but the target is left in its folder; inputs are
// capped, folders refused, standard streams checked.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "cli/errors.h"
#include "files/files.h"
#include "tool_test_support.h"

namespace {

using tooltest::ScratchDir;

mode_t ModeOf(const std::string& path) {
  struct stat st;
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// The message of the cli::Error `write` throws, "" when none.
template <typename F>
std::string Failure(F write) {
  try {
    write();
  } catch (const cli::Error& e) {
    return e.Location() + ": " + e.what();
  }
  return "";
}

TEST(ReplaceFile, WritesWithTheModeOfItsKindAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  tooltest::WriteBytes(dir.Path("OLD.TXT"), std::vector<uint8_t>(1000, 0xEE));
  chmod(dir.Path("OLD.TXT").c_str(), 0600);
  struct Case {
    const char* name;
    files::Mode mode;
    mode_t expected;
  } cases[] = {
      {"DOC.EXE", files::Mode::kExecutable, 0755},
      {"OLD.TXT", files::Mode::kData, 0644},  // an old file replaced whole
      {"shot.png", files::Mode::kData, 0644},
  };
  for (const Case& c : cases) {
    files::ReplaceFile(dir.Path(c.name), std::vector<uint8_t>{1, 2, 3}, c.mode);
    EXPECT_EQ(tooltest::ReadBytes(dir.Path(c.name)), (std::vector<uint8_t>{1, 2, 3})) << c.name;
    EXPECT_EQ(ModeOf(dir.Path(c.name)), c.expected) << c.name;
  }
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"DOC.EXE", "OLD.TXT", "shot.png"}));
}

TEST(ReplaceFile, RefusesWhatIsNoPlainFileAndSaysWhy) {
  ScratchDir dir;
  mkdir(dir.Path("folder").c_str(), 0755);
  tooltest::WriteText(dir.Path("victim.txt"), "keep me");
  symlink("victim.txt", dir.Path("link.png").c_str());
  mkfifo(dir.Path("fifo").c_str(), 0644);
  struct Case {
    std::string path;
    const char* said;
  } cases[] = {
      {dir.Path("missing/DOC.EXE"), "missing is no folder"},
      {dir.Path("folder"), "is a folder"},
      {dir.Path("link.png"), "is a link"},
      {dir.Path("fifo"), "is a device"},
      {dir.Path("name/"), "names a folder"},
  };
  for (const Case& c : cases) {
    std::string said = Failure([&] { files::ReplaceFile(c.path, std::string("x"), files::Mode::kData); });
    EXPECT_NE(said.find(c.said), std::string::npos) << c.path << ": " << said;
  }
  EXPECT_EQ(tooltest::ReadBytes(dir.Path("victim.txt")), (std::vector<uint8_t>{'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"fifo", "folder", "link.png", "victim.txt"}));
}

// A disk that fills up: the file size limit makes the write fail midway.
TEST(ReplaceFile, KeepsTheOldFileWhenTheWriteFails) {
  ScratchDir dir;
  tooltest::WriteText(dir.Path("keep.png"), "old");
  struct rlimit old_limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit small = old_limit;
  small.rlim_cur = 4096;
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  std::string said = Failure([&] {
    files::ReplaceFile(dir.Path("keep.png"), std::vector<uint8_t>(100000, 7), files::Mode::kData);
  });
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_NE(said.find("cannot write"), std::string::npos) << said;
  EXPECT_EQ(tooltest::ReadBytes(dir.Path("keep.png")), (std::vector<uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(dir.List(), std::vector<std::string>{"keep.png"});
}

TEST(ReadInput, ReadsFilesAndStreamsUpToTheCap) {
  ScratchDir dir;
  tooltest::WriteText(dir.Path("small"), "hello");
  mkdir(dir.Path("folder").c_str(), 0755);
  std::istringstream none;
  EXPECT_EQ(files::ReadInputText(dir.Path("small"), none, 5), "hello");
  std::istringstream in("from a pipe");
  EXPECT_EQ(files::ReadInputText("-", in), "from a pipe");
  struct Case {
    std::string path;
    const char* said;
  } cases[] = {
      {dir.Path("small"), "is larger than 4 bytes"},  // told before reading
      {"/dev/zero", "is larger than 4 bytes, the most a tool reads"},
      {dir.Path("folder"), "is a folder, not a file"},
      {dir.Path("none"), "cannot open"},
  };
  for (const Case& c : cases) {
    std::string said = Failure([&] { files::ReadInput(c.path, none, 4); });
    EXPECT_NE(said.find(c.said), std::string::npos) << c.path << ": " << said;
  }
  std::istringstream endless(std::string(100, 'x'));
  EXPECT_NE(Failure([&] { files::ReadInput("-", endless, 99); }).find("standard input: is larger"),
            std::string::npos);
  EXPECT_EQ(files::CapText(files::kInputCap), "256 MB");
}

// Another program may cut a file short while a tool reads it through its
// mapping: a page past the new end must neither end the process (SIGBUS)
// nor pass for the file's text.
TEST(MappedInput, AFileCutShortWhileMappedIsAnErrorNotACrash) {
  ScratchDir dir;
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  struct Case {
    size_t cut_to;  // the size another program leaves; the whole file when none
    const char* said;
  } cases[] = {
      {0, "was cut short by another program while it was read"},
      {page, "was cut short"},       // the next pages are gone
      {page + 10, "was cut short"},  // the rest of the last page reads as zeros
      {3 * page + 100, ""},
  };
  for (const Case& c : cases) {
    std::string path = dir.Path("text");
    tooltest::WriteText(path, std::string(3 * page + 100, 'a'));
    files::MappedInput input(path);
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.cut_to)), 0);
    size_t kept = 0;
    for (size_t i = 0; i < input.Size(); ++i) kept += input.Data()[i] == 'a';
    EXPECT_EQ(kept, c.cut_to) << c.cut_to;
    std::string said = Failure([&] { input.CheckWhole(); });
    EXPECT_EQ(said.empty(), *c.said == 0) << c.cut_to << ": " << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.cut_to << ": " << said;
  }
}

TEST(WriteStandardOutput, AFailedWriteIsAnError) {
  std::ofstream full("/dev/full");
  EXPECT_NE(Failure([&] { files::WriteStandardOutput(full, "text", 4); })
                .find("cannot write to standard output"),
            std::string::npos);
  std::ostringstream fine;
  files::WriteStandardOutput(fine, "text", 4);
  EXPECT_EQ(fine.str(), "text");
}

TEST(MakeFolder, MakesOneFolderInsideOneThatExists) {
  ScratchDir dir;
  tooltest::WriteText(dir.Path("file"), "");
  files::MakeFolder(dir.Path("site/"));
  files::MakeFolder(dir.Path("site"));  // there already
  files::MakeFolderOf(dir.Path("shots/NOTES.PNG"));
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"file", "shots", "site"}));
  EXPECT_NE(Failure([&] { files::MakeFolder(dir.Path("file/")); }).find("is not a folder"),
            std::string::npos);
  EXPECT_NE(Failure([&] { files::MakeFolder(dir.Path("no/such")); }).find("does not exist"),
            std::string::npos);
}

}  // namespace
