// makedoc.h — the converter from a text file to a document executable, as
// a library so that its stages can be tested without a process.
#pragma once
#include <cstdint>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "makedoc/options.h"

namespace makedoc {

constexpr const char* kMakedocVersion = "1.1";

// Exit codes: the tools' own (0, 1: the conversion failed and nothing was
// written, 2: the command line made no sense).
using cli::kExitFailed;
using cli::kExitOk;
using cli::kExitUsage;

// Where the conversion reads and writes besides its files: the input when
// it is "-", the output when it is "-" (else the names of the volumes
// written), warnings and errors.
struct Streams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

// The whole program: args without the program name; help and version to
// `out`, warnings and errors to `err`.
int RunMakedoc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               std::istream& in = std::cin);

// One conversion. Every limit and every input is checked before any output
// is written, and each file is written whole or not at all. Warnings go to
// `report`; failures throw ToolError.
void ConvertDocument(const Options& options, const Streams& streams, Report* report);
// The same with files only: warnings to `err`.
void ConvertDocument(const Options& options, std::ostream& err);

// --from: the font, glyphs and text of an existing document behind the
// chosen stub, the lines' ends in the target version's form, checked against
// that version's limits; the saved settings kept where both versions have
// them, presets applied over them.
void ConvertFromDocument(const Options& options, const Streams& streams, Report* report);

// Shared by both conversions. The stub at `path`, refused unless it is an
// exact image for `version`; the output, refused when it is an input or
// cannot be written; the files written whole or not at all (or the first
// to standard output). All throw ToolError.
std::vector<uint8_t> ReadStub(const std::string& path, int version);
void CheckOutput(const Options& o, const std::string& stub, Report* report);
void WriteAll(const Options& o, const std::vector<std::string>& names,
              const std::vector<std::vector<uint8_t>>& files, std::ostream& out);

}  // namespace makedoc
