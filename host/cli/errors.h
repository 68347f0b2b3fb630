// errors.h — the one way a host tool fails: a UsageError for a command line
// that makes no sense (exit 2 and a hint), an Error for everything else that
// ends the work (exit 1), the message naming the file concerned. Every
// library of the host side throws these or their kind, so that cli::Run is
// the one place a tool turns a failure into its message and exit code.
#pragma once
#include <stdexcept>
#include <string>
#include <utility>

namespace cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the work failed; no output was replaced
constexpr int kExitUsage = 2;   // the command line made no sense

// The work cannot go on. `where` names the file (and place) concerned, empty
// when there is none; the tool's name stands there in the message then.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
  Error(std::string where, const std::string& message)
      : std::runtime_error(message), where_(std::move(where)) {}
  const std::string& Location() const { return where_; }

 private:
  std::string where_;
};

// A command line that makes no sense; the message says what is wrong.
class UsageError : public Error {
 public:
  using Error::Error;
};

}  // namespace cli
