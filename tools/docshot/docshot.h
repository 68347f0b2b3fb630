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
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sim/sim.h"

namespace docshot {

// Bad arguments, an unreadable or wrong file, a run that went wrong: the
// message names the file concerned when there is one.
class ShotError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A command line that makes no sense: exit code 2 and a hint.
class UsageError : public ShotError {
 public:
  using ShotError::ShotError;
};

constexpr const char* kDocshotVersion = "1.1";
constexpr int kExitUsage = 2;
// "-" as the document or as -o: standard input or output.
constexpr const char* kStandardStream = "-";

enum class Adapter { kCga, kEga, kVga, kHercules };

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

// What docshot needs of a document executable: the payload offset its MZ
// header states and the version its stub's help title gives ("Ver 1.10",
// "Ver 1.30"), 0 when the stub holds neither.
struct DocumentFacts {
  uint32_t payload_offset = 0;
  int version = 0;
  bool menu = false;  // the menu of a work's volumes: its own program runs, not the viewer
};
// Throws ShotError when the bytes are no MZ executable or state more bytes
// than they hold. `name` is the file's name for the message.
DocumentFacts ReadDocumentFacts(const std::vector<uint8_t>& bytes, const std::string& name);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// The version to run: --viewer, else the document's; throws when neither.
int ChooseVersion(const Options& options, const DocumentFacts& facts);

sim::Machine MachineOf(Adapter adapter);
std::string NameOf(Adapter adapter);
// C:\ and the file's name upper-cased.
std::string DefaultDosPath(const std::string& host_path);

struct Shot {
  sim::Picture picture;  // in the colours the adapter shows
  sim::Ending ending;    // kWaitingForKey, or kExited once Esc ended the program
  bool in_adapter_mode;  // the screen shows the asked adapter's graphics mode
  bool graphics_shown;   // false: still in text mode, as DOS left it
  std::string console;   // what the program wrote to standard output
};
// Runs `program` (the viewer's RunProgram) on a copy of the document, on the
// machine of the asked adapter, without a switch: the program detects it.
// The document itself is never written; with saved_copy set, the copy as
// the run left it (a save changes it) is written there. Throws
// ShotError when the run ends any other way than waiting or exiting.
// With `on_page`, once the keys are pressed, it is given each page in turn
// (in the colours shown) and PgDn is pressed, until the page stays as it
// was: the last page.
Shot TakeShot(const Options& options, const std::function<void()>& program,
              const std::function<void(const sim::Picture&)>& on_page = nullptr);

// Two-level pictures (CGA, Hercules) become black and white; EGA and VGA
// keep the colours of their palette registers.
sim::Picture ShownColours(const sim::Picture& picture, Adapter adapter);

// "-" writes standard output.
void WritePng(const std::string& path, const sim::Picture& picture);

// What DOS shows when a program ends (or waits) in text mode: `screen_text`
// (the command line, the program's output, the prompt) on an 80 x 25 screen
// of 9 x 16 cells, 720 x 400 as VGA's text mode, drawn from Unifont.
sim::Picture TextScreenPicture(const std::string& screen_text);
// The text of that screen after `dos_path` ran and wrote `console`.
std::string TextScreenAfter(const std::string& dos_path, const std::string& console, bool ended);

// The whole tool, for a program built with one version's core (`version`,
// `viewer`, and `menu` for the menu of a work's volumes), or as the front
// (`version` 0) that runs the sibling program of the document's version.
// Returns the exit code.
int RunTool(int argc, char** argv, int version, const std::function<void()>& viewer,
            const std::function<void()>& menu = nullptr);

}  // namespace docshot
