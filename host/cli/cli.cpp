// cli.cpp — the kernel's parser over CLI11 and the one exit path. CLI11
// parses; its errors are told in the tools' own words.
#include "cli/cli.h"

#include <CLI/CLI.hpp>

#include <new>

namespace cli {

int Run(const std::string& tool, std::ostream& err, const std::function<int()>& body) {
  try {
    // The handlers run from the most derived type to the least: UsageError is an Error and Error
    // is a std::exception, so another order would lose exit code 2 or the location.
    return body();
  } catch (const UsageError& e) {
    err << tool << ": " << e.what() << "\n(" << tool << " --help shows the options)\n";
    return kExitUsage;
  } catch (const Error& e) {
    err << (e.Location().empty() ? tool : e.Location()) << ": error: " << e.what() << "\n";
  } catch (const std::bad_alloc&) {
    err << tool << ": error: out of memory\n";
  } catch (const std::exception& e) {
    err << tool << ": error: " << e.what() << "\n";
  } catch (...) {
    err << tool << ": error: an unknown failure\n";
  }
  // Reached from every handler except the one for UsageError, which returns its own code.
  return kExitFailed;
}

long WholeNumber(const std::string& name, const std::string& text, long low, long high,
                 const std::string& what) {
  size_t used = 0;
  long n = 0;
  try {
    // stol stops at the first character that is no digit and puts the count it consumed in `used`:
    // "64k" gives 64 with used 2 against a size of 3, and is refused below. Text with no number,
    // or one too big for a long, throws; used = 0 then leads to the same message as a number out
    // of range.
    n = std::stol(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (text.empty() || used != text.size() || n < low || n > high)
    throw UsageError(name + " takes " + what + " from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", not '" + text + "'");
  return n;
}

Command::Command() : app_(std::make_unique<CLI::App>()) {
  // Without arguments this takes away CLI11's built-in help option, whose names would otherwise
  // clash with a tool's own "-h,--help".
  app_->set_help_flag();  // each tool has its own --help and usage text
  // These defaults are copied into options as they are added, so they have to be set before the
  // first one.
  app_->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// Defined here, where CLI::App is a complete type; the header only declares it, and unique_ptr
// cannot delete it there.
Command::~Command() = default;

Command& Command::Flag(const std::string& names, bool* target) {
  // CLI11 keeps a reference and writes through it during Parse, so the target must outlive that
  // call.
  app_->add_flag(names, *target);
  return *this;
}

Command& Command::FlagOrValue(const std::string& names, const std::string& bare,
                              std::string* target) {
  // CLI11 reads a default in braces after a flag's name: "--report" with bare "text" is registered
  // as "--report{text}".
  app_->add_flag(names + "{" + bare + "}", *target);
  return *this;
}

Command& Command::Value(const std::string& names, std::string* target) {
  app_->add_option(names, *target);
  return *this;
}

Command& Command::Value(const std::string& names, std::function<void(const std::string&)> take) {
  app_->add_option_function<std::string>(names, std::move(take));
  return *this;
}

Command& Command::Files(std::vector<std::string>* files) {
  // A name without dashes makes the option positional. TakeAll replaces the constructor's
  // TakeLast, which would keep just the final argument.
  app_->add_option("files", *files)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  return *this;
}

Command& Command::File(std::string* file, const std::string& what) {
  // The arguments are gathered in files_ first, so that Parse can count them; *file is written
  // when there is exactly one and otherwise keeps its value.
  file_ = file;
  file_what_ = what;
  return Files(&files_);
}

std::string Command::MainName(const std::string& names) {
  std::string longest, name;
  for (size_t from = 0;; ) {
    size_t comma = names.find(',', from);
    name = names.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    // The strict comparison lets the earlier of two equally long spellings win; "-o,--output"
    // gives "--output".
    if (name.size() > longest.size()) longest = name;
    if (comma == std::string::npos) return longest;
    from = comma + 1;
  }
}

std::string Command::Alternatives(const std::vector<std::string>& values) {
  std::string list;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) list += i + 1 == values.size() ? " or " : ", ";
    list += "'" + values[i] + "'";
  }
  return list;
}

namespace {

// The option a missing value belongs to, as the user spelled it: CLI11 names
// it by its longest name before a colon.
std::string SpelledAs(const CLI::App& app, const std::string& message,
                      const std::vector<std::string>& args) {
  std::string name = message.substr(0, message.find(':'));
  const CLI::Option* option = nullptr;
  for (const CLI::Option* o : app.get_options())
    if (o->check_name(name)) option = o;
  if (!option) return name;
  // Searched from the end, so the last spelling given is reported: if CLI11 names "--output" and
  // the user typed "-o", the message says "-o". The size test passes over a lone "-", which is a
  // file. When nothing matches, CLI11's name stands.
  for (auto a = args.rbegin(); a != args.rend(); ++a) {
    std::string spelled = a->substr(0, a->find('='));
    if (spelled.size() > 1 && spelled[0] == '-' && option->check_name(spelled)) return spelled;
  }
  return name;
}

}  // namespace

void Command::Parse(const std::vector<std::string>& args) {
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them so
  try {
    // Setters run inside this call. A UsageError they throw is no CLI::ParseError, so it passes
    // the handlers below unchanged; the two specific CLI11 errors must come before ParseError,
    // their base.
    app_->parse(std::move(reversed));
  } catch (const CLI::ExtrasError&) {
    std::vector<std::string> extra = app_->remaining();
    throw UsageError("unknown option '" + (extra.empty() ? std::string() : extra[0]) + "'");
  } catch (const CLI::ArgumentMismatch& e) {
    throw UsageError(SpelledAs(*app_, e.what(), args) + " needs a value");
  } catch (const CLI::ParseError& e) {
    throw UsageError(e.what());
  }
  if (!file_ || files_.empty()) return;
  if (files_.size() > 1)
    throw UsageError("more than one " + file_what_ + " given ('" + files_[0] + "', '" + files_[1] +
                     "')");
  *file_ = files_[0];
}

}  // namespace cli
