// shot.cpp — one run of a document's viewer on the simulated PC: drive C:
// on the document's folder, the document as the program's own file, keys
// typed one at a time whenever the program waits, and the screen it leaves.
// Host side only.
#include <filesystem>

#include "docshot/docshot.h"

namespace docshot {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kBlack = 0x000000;

// The mode the viewer enters on each adapter.
bool ShowsAdapterMode(const sim::Picture& picture, Adapter adapter) {
  // EGA and VGA both show planar graphics, so the mode number has to tell them apart; for CGA and
  // Hercules the kind is enough.
  switch (adapter) {
    case Adapter::kCga: return picture.kind == sim::ScreenKind::kCgaGraphics;
    case Adapter::kEga:
      return picture.kind == sim::ScreenKind::kPlanarGraphics && picture.mode == 0x10;
    case Adapter::kVga:
      return picture.kind == sim::ScreenKind::kPlanarGraphics && picture.mode == 0x12;
    case Adapter::kHercules: return picture.kind == sim::ScreenKind::kHerculesGraphics;
  }
  return false;
}

const char* EndingText(sim::Ending ending) {
  switch (ending) {
    case sim::Ending::kCtrlBreak: return "was ended by Ctrl-Break";
    case sim::Ending::kCriticalError: return "met a disk error DOS would ask the user about";
    case sim::Ending::kReturned: return "returned without ending through DOS";
    case sim::Ending::kRunaway: return "ran away (too many BIOS, DOS and port calls)";
    default: return "ended unexpectedly";
  }
}

}  // namespace

sim::Machine MachineOf(Adapter adapter) {
  // There is no default case, so a compiler that checks switches can point out an adapter added
  // without a machine. kVga takes the return below.
  switch (adapter) {
    case Adapter::kCga: return sim::Machine::kCga;
    case Adapter::kEga: return sim::Machine::kEga;
    case Adapter::kHercules: return sim::Machine::kHercules;
    case Adapter::kVga: break;
  }
  return sim::Machine::kVga;
}

std::string NameOf(Adapter adapter) {
  switch (adapter) {
    case Adapter::kCga: return "cga";
    case Adapter::kEga: return "ega";
    case Adapter::kHercules: return "herc";
    case Adapter::kVga: break;
  }
  return "vga";
}

std::string DefaultDosPath(const std::string& host_path) {
  std::string name = fs::path(host_path).filename().string();
  // Only a to z change, by the ASCII distance of 32: "docs/report.exe" becomes "C:\REPORT.EXE".
  // Other bytes and the length of the name stay as they are.
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
  return "C:\\" + name;
}

sim::Picture ShownColours(const sim::Picture& picture, Adapter adapter) {
  sim::Picture shown = picture;
  bool two_level = picture.kind == sim::ScreenKind::kCgaGraphics ||
                   picture.kind == sim::ScreenKind::kHerculesGraphics;
  // Two-level pictures become pure black and white only when the asked adapter is CGA or Hercules;
  // with EGA or VGA asked they keep their colours.
  if (!two_level || adapter == Adapter::kEga || adapter == Adapter::kVga) return shown;
  for (size_t i = 0; i + 2 < shown.rgb.size(); i += 3) {
    // One non-zero component is enough to count as lit: 00 00 AA becomes FF FF FF.
    bool lit = shown.rgb[i] || shown.rgb[i + 1] || shown.rgb[i + 2];
    uint8_t v = lit ? 0xFF : (uint8_t)kBlack;
    shown.rgb[i] = shown.rgb[i + 1] = shown.rgb[i + 2] = v;
  }
  return shown;
}

Shot TakeShot(const Options& options, const std::function<void()>& program) {
  // A bare "DOC.EXE" has an empty parent path; made absolute first, it gives a folder to mount as
  // drive C:.
  fs::path file = fs::absolute(options.input);
  sim::Reset(MachineOf(options.adapter));
  sim::MountDriveC(file.parent_path().string());
  sim::Program().program_path =
      options.dos_path.empty() ? DefaultDosPath(options.input) : options.dos_path;
  sim::Program().command_tail.clear();  // no switch: the viewer detects the adapter
  if (!sim::LoadImageFacts(file.string()))
    throw ShotError(options.input + ": not a document executable (no MZ header)");

  size_t next = 0;
  // Each call hands over one key. Once the keys are used up it pushes nothing, which leaves the
  // program waiting with its last screen in place.
  sim::SetIdleHook([&] {
    if (next < options.keys.size()) sim::PushKey(options.keys[next++]);
  });
  sim::Outcome out = sim::Run(program);
  // The hook refers to the local variable next, so it must not stay set after this function
  // returns.
  sim::SetIdleHook(nullptr);
  // The keys may lead the viewer to quit, so kExited is as good an ending as waiting for a key;
  // the others give no picture.
  if (out.ending != sim::Ending::kWaitingForKey && out.ending != sim::Ending::kExited)
    throw ShotError(options.input + ": the viewer " + EndingText(out.ending));

  Shot shot;
  sim::Picture seen = sim::RenderScreen();
  shot.in_adapter_mode = ShowsAdapterMode(seen, options.adapter);
  shot.picture = ShownColours(seen, options.adapter);
  shot.ending = out.ending;
  return shot;
}

}  // namespace docshot
