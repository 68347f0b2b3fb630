// docshot.h — a picture of a document executable as a PC would show it: the
// document's own viewer code runs on the simulated PC of an adapter, keys are
// pressed one by one while it waits for them, and the screen is written as a
// PNG at the mode's own size. Host side only.
//
// The viewer core is compiled once per stub version, so one program per
// version runs the shot (docshot110, docshot130); the front `docshot` reads
// the version from the document and runs the right one. This library holds
// everything but the core and is the same for both.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/errors.h"
#include "files/files.h"
#include "pcrun/pcrun.h"
#include "platform/sim/sim.h"

namespace docshot {

// The run itself is host/pcrun's, shared with the browser page.
using pcrun::Adapter;
using pcrun::DefaultDosPath;
using pcrun::DocumentFacts;
using pcrun::NameOf;
using pcrun::ReadDocumentFacts;
using pcrun::ReadFileBytes;
using pcrun::Shot;
using pcrun::ShotError;  // bad arguments, a wrong file, a run gone wrong
using pcrun::ShownColours;
using pcrun::TextScreenAfter;
using pcrun::TextScreenPicture;

// A command line that makes no sense: exit code 2 and a hint.
using cli::UsageError;

constexpr const char* kDocshotVersion = "1.1";
using cli::kExitUsage;
// "-" as the document or as -o: standard input or output.
using files::kStandardStream;

struct Options {
  Adapter adapter = Adapter::kVga;
  std::vector<uint16_t> keys;  // key words, pressed in this order
  std::string dos_path;        // empty: C:\ and the document's name upper-cased
  int version = 0;             // --viewer 110 or 130; 0: as the document says
  std::string input;           // the document executable
  std::string output;          // the PNG
  std::string saved_copy;      // where the copy the viewer ran on goes; empty: nowhere
  bool pages = false;          // every page to OUT-NNN.png
  bool sheet = false;          // a contact sheet of the pages to OUT.png
  bool aspect = false;         // rows stretched to the screen's proportions
  int scale = 1;               // pixels as scale x scale blocks
  bool help = false;
  bool show_version = false;  // --version: the tool's own
};

std::string Usage();
// Throws UsageError for anything but the documented options.
Options ParseOptions(const std::vector<std::string>& args);
// "F1", "PgDn", "y", ...: the key word of a key table name; throws for an unknown one.
uint16_t KeyWordOf(const std::string& name);
std::vector<uint16_t> ParseKeys(const std::string& list);

// The version to run: --viewer, else the document's; throws when neither.
int ChooseVersion(const Options& options, const DocumentFacts& facts);

// The run the options ask for (pcrun::TakeShot).
Shot TakeShot(const Options& options, const std::function<void()>& program,
              const std::function<void(const sim::Picture&)>& on_page = nullptr);

// The picture as a PNG: a palette of its colours when it has at most 256,
// else 8-bit RGB; no time stamps or other chunks that would make two shots
// of the same screen differ.
std::vector<uint8_t> EncodePng(const sim::Picture& picture);
// Replaces `path` atomically; "-" writes standard output.
void WritePng(const std::string& path, const sim::Picture& picture);

// The whole tool, for a program built with one version's core (`version`,
// `viewer`, and `menu` for the menu of a work's volumes), or as the front
// (`version` 0) that runs the sibling program of the document's version.
// Returns the exit code.
int RunTool(int argc, char** argv, int version, const std::function<void()>& viewer,
            const std::function<void()>& menu = nullptr);

}  // namespace docshot
