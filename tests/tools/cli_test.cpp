// cli_test.cpp — the tools' command-line kernel: the spellings of an option
// and its value, files among the options, and the messages of a command
// line that makes no sense; the one exit path for every kind of failure.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"

namespace {

struct Parsed {
  std::string output;
  bool wrap = false;
  int shift = 0;
  std::string mode = "narrow";
  std::vector<std::string> files;
  std::string error;  // the UsageError's message
};

// A small made-up tool with one option of each kind. The command writes through pointers into p,
// so p has to outlive Parse; a UsageError is kept as text for the tests to compare.
Parsed ParseTool(const std::vector<std::string>& args) {
  Parsed p;
  cli::Command c;
  c.Value("-o,--output", &p.output)
      .Flag("--wrap", &p.wrap)
      .Number("--shift", &p.shift, -2, 8, "a number of steps")
      .Choice("--mode", &p.mode, {{"narrow", std::string("narrow")}, {"wide", std::string("wide")}})
      .Files(&p.files);
  try {
    c.Parse(args);
  } catch (const cli::UsageError& e) {
    p.error = e.what();
  }
  return p;
}

// The third case takes -2 as the value of --shift although it begins with a dash. In the last,
// "--" ends the options: -o and --wrap become files and the output stays empty.
TEST(Command, TakesEverySpellingOfAnOption) {
  struct Case {
    std::vector<std::string> args;
    std::string output;
    std::vector<std::string> files;
    int shift;
  } cases[] = {
      {{"in.txt", "-o", "out"}, "out", {"in.txt"}, 0},
      {{"--output=a", "-o", "b", "in"}, "b", {"in"}, 0},  // the last one counts
      {{"-ofile", "--shift", "-2"}, "file", {}, -2},       // a negative value is no option
      {{"-", "-o", "-", "--shift=8"}, "-", {"-"}, 8},      // "-": the standard streams
      {{"a", "--", "-o", "--wrap"}, "", {"a", "-o", "--wrap"}, 0},
  };
  for (const Case& c : cases) {
    Parsed p = ParseTool(c.args);
    // Checked first, so that a command line refused by mistake shows its message ahead of the
    // values that differ.
    EXPECT_EQ(p.error, "") << c.args[0];
    EXPECT_EQ(p.output, c.output) << c.args[0];
    EXPECT_EQ(p.files, c.files) << c.args[0];
    EXPECT_EQ(p.shift, c.shift) << c.args[0];
  }
  EXPECT_TRUE(ParseTool({"--wrap"}).wrap);
  EXPECT_EQ(ParseTool({"--mode", "wide"}).mode, "wide");
}

// The messages name the option as it was typed, -o or --output, and take "a number of steps" and
// the range from ParseTool. A value out of range (9) and one that is no number (two) get the same
// sentence.
TEST(Command, SaysWhatIsWrongInTheToolsWords) {
  struct Case {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"in", "-o"}, "-o needs a value"},
      {{"in", "--output"}, "--output needs a value"},
      {{"--frobnicate", "in"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--shift", "9"}, "--shift takes a number of steps from -2 to 8, not '9'"},
      {{"--shift=two"}, "--shift takes a number of steps from -2 to 8, not 'two'"},
      {{"--mode", "odd"}, "--mode takes 'narrow' or 'wide', not 'odd'"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTool(c.args).error, c.said);
}

TEST(Run, TurnsEveryFailureIntoAMessageAndAnExitCode) {
  struct Case {
    // The bodies that only throw spell out "-> int": without it the lambda would return void,
    // which std::function<int()> does not accept.
    std::function<int()> body;
    int code;
    std::string said;
  } cases[] = {
      {[] { return 0; }, cli::kExitOk, ""},
      {[]() -> int { throw cli::UsageError("no input file"); }, cli::kExitUsage,
       "tool: no input file\n(tool --help shows the options)\n"},
      {[]() -> int { throw cli::Error("A.EXE", "is a folder"); }, cli::kExitFailed,
       "A.EXE: error: is a folder\n"},
      {[]() -> int { throw cli::Error("no stub"); }, cli::kExitFailed, "tool: error: no stub\n"},
      {[]() -> int { throw std::bad_alloc(); }, cli::kExitFailed, "tool: error: out of memory\n"},
      {[]() -> int { throw std::ios_base::failure("basic_filebuf"); }, cli::kExitFailed,
       "tool: error: basic_filebuf"},
      {[]() -> int { throw 7; }, cli::kExitFailed, "tool: error: an unknown failure\n"},
  };
  // Only the beginning of the output is compared, since the standard library adds words of its own
  // to the text of ios_base::failure. An error with a location prints that in place of the tool's
  // name, and the thrown 7 stands for whatever is no std::exception.
  for (const Case& c : cases) {
    std::ostringstream err;
    EXPECT_EQ(cli::Run("tool", err, c.body), c.code);
    EXPECT_EQ(err.str().substr(0, c.said.size()), c.said);
  }
}

}  // namespace
