// atomic_file_test.cpp — the output is written whole or not at all, and
// nothing but the target is left in its folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "payload_writer/payload_writer.h"
#include "tool_test_support.h"

namespace {

using tooltest::ScratchDir;

// Masking with 07777 drops the file type bits, so a regular file of mode 0100755 compares equal to
// plain 0755.
mode_t ModeOf(const std::string& path) {
  struct stat st;
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(WriteFileAtomically, WritesAnExecutableAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  std::string out = dir.Path("DOC.EXE");
  std::string error;
  ASSERT_TRUE(payload::WriteFileAtomically(out, {1, 2, 3}, &error)) << error;
  EXPECT_EQ(tooltest::ReadBytes(out), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(ModeOf(out), 0755u);
  // The exact listing also catches a temporary file under whatever name.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"DOC.EXE"});
}

TEST(WriteFileAtomically, ReplacesAnOldFileWhole) {
  ScratchDir dir;
  std::string out = dir.Path("DOC.EXE");
  // The old content is longer than the new, so overwriting in place without truncation would leave
  // 999 bytes of 0xEE behind the 4.
  tooltest::WriteBytes(out, std::vector<uint8_t>(1000, 0xEE));
  // Starting from 0600 shows that the result's 0755 is set by the write, not inherited from the
  // replaced file.
  chmod(out.c_str(), 0600);
  std::string error;
  ASSERT_TRUE(payload::WriteFileAtomically(out, {4}, &error)) << error;
  EXPECT_EQ(tooltest::ReadBytes(out), std::vector<uint8_t>{4});
  EXPECT_EQ(ModeOf(out), 0755u);
  EXPECT_EQ(dir.List(), std::vector<std::string>{"DOC.EXE"});
}

TEST(WriteFileAtomically, FailsCleanlyAndSaysWhy) {
  ScratchDir dir;
  mkdir(dir.Path("folder").c_str(), 0755);
  // The link leads to a device, so it is no regular file whether or not the check follows links.
  symlink("/dev/null", dir.Path("link").c_str());
  struct Case {
    std::string path;
    const char* said;
  } cases[] = {
      {dir.Path("missing/DOC.EXE"), "missing is no folder"},
      {dir.Path("folder"), "not a regular file"},
      {dir.Path("link"), "not a regular file"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(payload::WriteFileAtomically(c.path, {1}, &error)) << c.path;
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
  }
  // After all three refusals both entries remain, and neither a temporary file nor the folder
  // "missing" has appeared.
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"folder", "link"}));
}

}  // namespace
