// makedoc.h — the converter from a text file to a document executable, as
// a library so that its stages can be tested without a process.
#pragma once
#include <cstdint>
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

// --from: the payload of an existing document behind the chosen stub, its
// lines' ends in the target version's form, checked against that version's
// limits; saved settings kept where both versions have them.
void ConvertFromDocument(const Options& options, std::ostream& err);

// Shared by both conversions. The stub at `path`, refused unless it is an
// exact image for `version`; the output, refused when it is an input or
// cannot be written. Both throw ToolError.
std::vector<uint8_t> ReadStub(const std::string& path, int version);
void CheckOutput(const Options& o, const std::string& stub);

}  // namespace makedoc
