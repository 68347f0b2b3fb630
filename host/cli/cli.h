// cli.h — the command-line kernel of the host tools (makedoc, docshot,
// doctext, docweb): their options parsed by CLI11, and one exit path.
//
// How a tool uses it:
//
//   Options ParseOptions(const std::vector<std::string>& args) {
//     Options o;
//     cli::Command c;
//     c.Value("-o,--output", &o.output)            // --output F, --output=F, -o F
//      .Flag("--wrap", &o.wrap)
//      .Number("--memory", &o.memory_kb, 64, 1024, "kilobytes")
//      .Choice("--missing", &o.missing, {{"error", kError}, {"box", kBox}})
//      .Value("--stub", [&](const std::string& v) { o.version = ParseVersion(v); })
//      .Flag("-h,--help", &o.show_help)
//      .File(&o.input, "input file");               // the argument that is no option
//     c.Parse(args);                                // throws cli::UsageError
//     ...check the combinations, throwing cli::UsageError...
//   }
//   int main(int argc, char** argv) {
//     return cli::Run("makedoc", std::cerr, [&] { ...; return cli::kExitOk; });
//   }
//
// Adding an option is one line in ParseOptions (and one in the usage text,
// which each tool writes itself). An option given twice takes its last
// value; "--" ends the options; "-" is a file (standard input or output).
// A setter may throw UsageError ("--x takes ..., not 'v'"); Number and
// Choice say so themselves.
#pragma once
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/errors.h"

namespace CLI {
class App;
}

namespace cli {

// Runs a tool's work and returns its exit code: what `body` returns, 2 after
// a UsageError ("tool: message" and a line naming --help), 1 after any
// other exception ("where: error: message"). Nothing leaves it.
int Run(const std::string& tool, std::ostream& err, const std::function<int()>& body);

// A whole number from `low` to `high`; else UsageError
// "NAME takes WHAT from LOW to HIGH, not 'TEXT'".
long WholeNumber(const std::string& name, const std::string& text, long low, long high,
                 const std::string& what);

class Command {
 public:
  Command();
  ~Command();
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  // `names`: the spellings, comma-separated ("-o,--output").
  Command& Flag(const std::string& names, bool* target);
  Command& Value(const std::string& names, std::string* target);
  // A flag that may take a value: "--report" sets `bare`, "--report=json"
  // sets "json" (the value only after "=").
  Command& FlagOrValue(const std::string& names, const std::string& bare, std::string* target);
  Command& Value(const std::string& names, std::function<void(const std::string&)> take);
  template <typename T>
  Command& Number(const std::string& names, T* target, long low, long high,
                  const std::string& what) {
    std::string name = MainName(names);
    return Value(names, [=](const std::string& v) {
      *target = static_cast<T>(WholeNumber(name, v, low, high, what));
    });
  }
  // One of the named values; else "NAME takes 'a' or 'b', not 'TEXT'".
  template <typename T>
  Command& Choice(const std::string& names, T* target,
                  std::vector<std::pair<std::string, T>> choices) {
    std::string name = MainName(names);
    return Value(names, [=](const std::string& v) {
      std::vector<std::string> spelled;
      for (const auto& c : choices) {
        if (c.first == v) {
          *target = c.second;
          return;
        }
        spelled.push_back(c.first);
      }
      throw UsageError(name + " takes " + Alternatives(spelled) + ", not '" + v + "'");
    });
  }
  // The arguments that are no option, in order.
  Command& Files(std::vector<std::string>* files);
  // The one argument that is no option, when given; more is a UsageError
  // "more than one WHAT given ('a', 'b')".
  Command& File(std::string* file, const std::string& what);

  // args without the program's name. Throws UsageError: "unknown option
  // '--x'", "--x needs a value", or what a setter says.
  void Parse(const std::vector<std::string>& args);

  // The longest of the spellings: what a message calls the option.
  static std::string MainName(const std::string& names);
  static std::string Alternatives(const std::vector<std::string>& values);  // 'a', 'b' or 'c'

 private:
  std::unique_ptr<CLI::App> app_;
  std::vector<std::string> files_;  // for File
  std::string* file_ = nullptr;
  std::string file_what_;
};

}  // namespace cli
