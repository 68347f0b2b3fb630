// makedoc_fixture.h — whole conversions through makedoc's entry point in a
// scratch folder, with a stand-in stub.
#pragma once
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "makedoc/makedoc.h"
#include "tool_test_support.h"

namespace tooltest {

constexpr size_t kStubSize = 700;

class MakedocTest : public ::testing::Test {
 protected:
  void SetUp() override { tooltest::WriteBytes(Stub(), tooltest::FakeStub(kStubSize)); }
  std::string Stub() const { return dir_.Path("stub.exe"); }
  std::string Input() const { return dir_.Path("in.txt"); }
  std::string Output() const { return dir_.Path("OUT.EXE"); }

  // Runs makedoc on `text` with the fake stub and extra arguments.
  int Run(const std::string& text, std::vector<std::string> extra = {}) {
    tooltest::WriteText(Input(), text);
    return RunArgs(extra);
  }
  int RunArgs(std::vector<std::string> extra) {
    std::vector<std::string> args = {Input(), "-o", Output(), "--stub-file", Stub()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunExactly(args);
  }
  // makedoc with exactly `args`, `in` as its standard input.
  int RunExactly(const std::vector<std::string>& args, const std::string& in = "") {
    std::istringstream input(in);
    out_.str("");
    err_.str("");
    return makedoc::RunMakedoc(args, out_, err_, input);
  }
  DocumentParts Written() const {
    return tooltest::SplitDocument(tooltest::ReadBytes(Output()), kStubSize);
  }
  std::string Err() const { return err_.str(); }

  tooltest::ScratchDir dir_;
  std::ostringstream out_, err_;
};

}  // namespace tooltest
