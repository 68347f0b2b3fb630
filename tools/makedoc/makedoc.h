// makedoc.h — the converter from a text file to a document executable, as
// a library so that its stages can be tested without a process.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "makedoc/options.h"

namespace makedoc {

constexpr const char* kMakedocVersion = "1.0";

// Exit codes.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // the conversion failed; nothing was written
constexpr int kExitUsage = 2;   // the command line made no sense

// The whole program: args without the program name; help and version to
// `out`, warnings and errors to `err`.
int RunMakedoc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// One conversion. Every limit and every input is checked before the output
// is written, and it is written whole or not at all. Warnings go to `err`;
// failures throw ToolError.
void ConvertDocument(const Options& options, std::ostream& err);

}  // namespace makedoc
