// fuzz_viewer.cpp — libFuzzer target for the whole viewer of one stub
// version (VIEWER_VERSION), from start-up to its end, on a simulated PC with
// the tighter access checks on all the way (fuzz_support.cpp). The input
// chooses the machine, the switch, the memory size, COMSPEC, what the child
// of F2 does, the saved settings and the keys; the rest is the document.
// Built with FUZZ_MENU=1 it is the target of the menu of a work's volumes
// instead: the document is the menu, DOC1.EXE and DOC2.EXE beside it are
// copies of it for Enter to run, and the child is what such a volume does.
//
// Layout of an input (every field reads 0 past the end):
//   machine  1 byte   mod 5: CGA, EGA, VGA, Hercules, MDA
//   switch   1 byte   mod 8: none, /V, /E, /C, /H, /v, /h, /X
//   memory   1 byte   that many 768-byte steps above what the program and a
//                     small document need; 255: all memory up to A000h
//   comspec  1 byte   mod 4: Z:\COMMAND.COM, C:\NONE.COM (missing), C:\
//                     (a folder), none
//   child    1 byte   mod 4 what the interpreter does: returns, fails,
//                     stays resident above the block, replaces the
//                     document; bits 2-7 choose the error or the replacement
//   settings 3 bytes  Hercules sync, background, text as the file holds them
//   keys     1 byte   how many (mod 16), then that many key bytes: the key
//                     (mod 23), and in bit 7 whether the next key is typed
//                     at once, before the viewer asks for it
//   document          fuzz_support.h
// When the keys run out, Esc is pressed until the viewer ends.
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "fuzz_support.h"
#include "menu/menu.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "viewer/viewer.h"

namespace {

constexpr bool kMenu = FUZZ_MENU;
constexpr sim::Machine kMachines[] = {sim::Machine::kCga, sim::Machine::kEga, sim::Machine::kVga,
                                      sim::Machine::kHercules, sim::Machine::kMda};
const char* const kSwitches[] = {"", " /V", " /E", " /C", " /H", " /v", " /h", " /X"};
const char* const kComspecs[] = {"COMSPEC=Z:\\COMMAND.COM", "COMSPEC=C:\\NONE.COM", "COMSPEC=C:\\",
                                 nullptr};
constexpr uint16_t kExecErrors[] = {2, 3, 5, 8, 11, 0x1F};
constexpr uint16_t kCtrlBreak = 0xFFFF;  // not a key: Ctrl-Break is pressed
// Keys beyond the viewer's key table (viewer/keys.h), which come first.
constexpr uint16_t kOtherKeys[] = {0x3920 /* space */, 0x1E61 /* a */, 0x1500 /* Alt-Y */, 0x0000,
                                   kCtrlBreak};
constexpr int kKeyChoices = kKeyCount + (int)(sizeof kOtherKeys / sizeof kOtherKeys[0]);
constexpr int kEscPresses = 6;  // more than the deepest box needs
constexpr uint8_t kMaxKeys = 16;  // each may draw a page: the number keeps a run short
constexpr uint64_t kCallLimit = 2000000;

struct Setup {
  sim::Machine machine;
  const char* tail;
  uint8_t memory;
  const char* comspec;
  uint8_t child;
  fuzz::Settings settings;
  std::vector<uint16_t> keys;
  std::vector<bool> ahead;  // the next key follows at once
};

Setup ReadSetup(fuzz::Reader& in) {
  Setup s;
  s.machine = kMachines[in.Byte() % 5];
  s.tail = kSwitches[in.Byte() % 8];
  s.memory = in.Byte();
  s.comspec = kComspecs[in.Byte() % 4];
  s.child = in.Byte();
  s.settings.sync = in.Byte();
  s.settings.background = in.Byte();
  s.settings.text = in.Byte();
  for (uint8_t n = in.Byte() % kMaxKeys; n; --n) {
    uint8_t b = in.Byte();
    int k = (b & 0x7F) % kKeyChoices;
    s.keys.push_back(k < kKeyCount ? kKeyTable[k].word : kOtherKeys[k - kKeyCount]);
    s.ahead.push_back(b & 0x80);
  }
  return s;
}

// What the interpreter does while it runs: it may leave a program resident
// right above the viewer's block, or put another file where the document
// was (a shorter one, the stub alone, or the document with one byte of its
// header changed).
void PlanChild(uint8_t child, const std::vector<uint8_t>& doc) {
  sim::ExecPlan plan;
  uint8_t kind = child & 3, detail = (uint8_t)(child >> 2);
  if (kind == 1) plan.error = kExecErrors[detail % 6];
  if (kind == 2)
    plan.as_child = [] {
      sim::SetResidentAbove((uint16_t)(sim::Program().psp_seg + sim::ProgramBlockParas() + 1));
    };
  if (kind == 3)
    plan.as_child = [doc, detail] {
      std::vector<uint8_t> other = doc;
      if (detail % 3 == 0) other.assign({'s', 'h', 'o', 'r', 't', '\r', '\n'});
      if (detail % 3 == 1) other.resize(fuzz::kStubBytes);
      if (detail % 3 == 2) other[detail % 32] ^= 0x40;
      fuzz::WriteFile(fuzz::DocumentPath(), other);
    };
  sim::PlanExec(plan);
}

void SetUpProgram(const Setup& s) {
  sim::ProgramSetup& p = sim::Program();
  p.command_tail = s.tail;
  p.environment = {"PATH=Z:\\"};
  if (s.comspec) p.environment.push_back(s.comspec);
  uint32_t heap = p.psp_seg + 0x10 + p.image.image_paras;
  uint32_t top = heap + 0x180 + s.memory * 0x30u;
  p.memory_top_seg = (uint16_t)(s.memory == 255 || top > 0xA000 ? 0xA000 : top);
}

bool InTextMode() {
  if (sim::CurrentMachine() == sim::Machine::kHercules) return !(sim::HerculesModeControl() & 2);
  uint8_t mode = sim::VideoMode();
  return mode <= 3 || mode == 7;
}

// Every end is one the stubs define: exit code 0 (with or without a
// message), or a 1.10 run-time error with its report; and the screen is
// back in text mode.
void CheckOutcome(const sim::Outcome& out) {
  if (out.ending != sim::Ending::kExited) fuzz::Fail("the viewer did not end by itself", &out);
  bool run_error = kVersion == 110 && out.stdout_text.find("Runtime error ") != std::string::npos;
  if (out.exit_code != 0 && !run_error) fuzz::Fail("an exit code without its report", &out);
  if (!InTextMode()) fuzz::Fail("the viewer ended in a graphics mode", &out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader in(data, size);
  Setup s = ReadSetup(in);
  std::vector<uint8_t> doc = fuzz::DocumentFromInput(in, s.settings);
  sim::Reset(s.machine);
  sim::SetRunawayLimit(kCallLimit);
  fuzz::WriteDocument(doc);
  SetUpProgram(s);
  PlanChild(s.child, doc);
  if constexpr (kMenu)
    for (const char* volume : {"/DOC1.EXE", "/DOC2.EXE"}) fuzz::WriteFile(fuzz::Folder() + volume, doc);
  size_t next = 0;
  int escapes = 0;
  sim::SetIdleHook([&] {
    while (next < s.keys.size()) {
      uint16_t key = s.keys[next];
      bool more = s.ahead[next++];
      if (key == kCtrlBreak)
        sim::PressCtrlBreak();
      else
        sim::PushKey(key);
      if (!more && sim::KeysWaiting()) return;
    }
    if (!sim::KeysWaiting() && escapes++ < kEscPresses) sim::PushKey(kKeyEsc);
  });
  fuzz::ClearCoreState();
  fuzz::StartChecks();
  CheckOutcome(sim::Run([] {
    if constexpr (kMenu)
      RunMenu();
    else
      RunProgram();
  }));
  return 0;
}
