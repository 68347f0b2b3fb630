// pcrun.h — a document's own viewer code run on the simulated PC of an
// adapter, as docshot and the browser page run it: the machines, the keys
// pressed while the viewer waits, the screen in the colours the adapter
// shows, and DOS's text screen when no graphics page came. Host side only;
// the viewer core of one version is linked beside it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/errors.h"
#include "platform/sim/sim.h"

namespace pcrun {

// An unreadable or wrong file, a run that went wrong: the message names the
// file concerned when there is one.
using ShotError = cli::Error;

// An adapter to run on: the simulated machine with it, one for each entry of
// kAdapters (platform/adapters.h).
using Adapter = sim::Machine;

// Its entry of kAdapters; null for the machine without graphics.
const AdapterEntry* EntryOf(Adapter adapter);
// "cga", "ega", "vga", "herc" as kAdapters names them.
std::string NameOf(Adapter adapter);
// The adapter kAdapters names `name`; false for a name it does not hold.
bool AdapterNamed(const std::string& name, Adapter* adapter);
// Every adapter's name in kAdapters' order, `between` between them and
// `last` before the last: ("|", "|") gives "cga|ega|vga|herc".
std::string AdapterNameList(const char* between, const char* last);
// C:\ and the file's name upper-cased.
std::string DefaultDosPath(const std::string& host_path);

// What a run needs of a document executable: the payload offset (our
// header's record, else the size the MZ header states) and the version its stub's help title gives
// ("Ver 1.10", "Ver 1.30"), 0 when the stub holds neither.
struct DocumentFacts {
  uint32_t payload_offset = 0;
  int version = 0;
  bool menu = false;  // the menu of a work's volumes: its own program runs, not the viewer
};
// Throws ShotError when the bytes are no MZ executable or state more bytes
// than they hold. `name` is the file's name for the message.
DocumentFacts ReadDocumentFacts(const std::vector<uint8_t>& bytes, const std::string& name);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// One run: the document, the machine of the asked adapter, the keys.
struct RunRequest {
  Adapter adapter = Adapter::kVga;
  std::vector<uint16_t> keys;  // key words, pressed in this order
  std::string dos_path;        // empty: C:\ and the document's name upper-cased
  std::string input;           // the document executable
  std::string saved_copy;      // where the copy the viewer ran on goes; empty: nowhere
};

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
Shot TakeShot(const RunRequest& request, const std::function<void()>& program,
              const std::function<void(const sim::Picture&)>& on_page = nullptr);

// Two-level pictures (CGA, Hercules) become black and white; EGA and VGA
// keep the colours of their palette registers.
sim::Picture ShownColours(const sim::Picture& picture, Adapter adapter);

// What DOS shows when a program ends (or waits) in text mode: `screen_text`
// (the command line, the program's output, the prompt) on an 80 x 25 screen
// of 9 x 16 cells, 720 x 400 as VGA's text mode, drawn from Unifont
// (library textscreen).
sim::Picture TextScreenPicture(const std::string& screen_text);
// The text of that screen after `dos_path` ran and wrote `console`.
std::string TextScreenAfter(const std::string& dos_path, const std::string& console, bool ended);

}  // namespace pcrun
