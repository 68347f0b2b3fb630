// take_shot.cpp — one run of a document's viewer on the simulated PC: drive C:
// on the document's folder, the document as the program's own file, keys
// typed one at a time whenever the program waits, and the screen it leaves.
// Host side only.
#include <unistd.h>

#include <filesystem>

#include "pcrun/pcrun.h"
#include "files/files.h"
#include "viewer/keys.h"

namespace pcrun {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxPages = 7000;  // more than the longest document has

// The mode the viewer enters on the adapter, as its entry states it.
bool ShowsAdapterMode(const sim::Picture& picture, Adapter adapter) {
  const AdapterEntry* entry = EntryOf(adapter);
  if (!entry) return false;
  if (entry->mode == kPortsMode) return picture.kind == sim::ScreenKind::kHerculesGraphics;
  if (entry->planar)
    return picture.kind == sim::ScreenKind::kPlanarGraphics && picture.mode == entry->mode;
  return picture.kind == sim::ScreenKind::kCgaGraphics;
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

// A folder of its own for drive C: with a copy of the document where its
// DOS path names it (below C:\, else at the top), so that a save during the
// run changes the copy only. Removed at the end of the shot.
struct PrivateDrive {
  fs::path root, copy;

  PrivateDrive(const fs::path& document, const std::string& dos_path) {
    static int count = 0;
    root = fs::temp_directory_path() /
           ("docshot-" + std::to_string(getpid()) + "-" + std::to_string(count++));
    fs::path inside = document.filename();
    if (dos_path.size() > 3 && (dos_path[0] == 'C' || dos_path[0] == 'c') && dos_path[1] == ':' &&
        dos_path[2] == '\\') {
      std::string rest = dos_path.substr(3);
      if (rest.find("..") != std::string::npos) rest = inside.string();  // stays inside
      for (char& c : rest)
        if (c == '\\') c = '/';
      inside = rest;
    }
    copy = root / inside;
    std::error_code ec;
    fs::remove_all(root, ec);
    fs::create_directories(copy.parent_path(), ec);
    if (!ec) fs::copy_file(document, copy, ec);
    if (ec) throw ShotError(document.string() + ": cannot copy it for the run: " + ec.message());
  }
  ~PrivateDrive() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  void SaveCopy(const std::string& to) const {
    files::ReplaceFile(to, files::ReadInput(copy.string()), files::Mode::kExecutable);
  }
};

}  // namespace

Shot TakeShot(const RunRequest& request, const std::function<void()>& program,
              const std::function<void(const sim::Picture&)>& on_page) {
  fs::path file = fs::absolute(request.input);
  std::string dos_path =
      request.dos_path.empty() ? DefaultDosPath(request.input) : request.dos_path;
  PrivateDrive drive(file, dos_path);
  sim::Reset(request.adapter);
  sim::MountDriveC(drive.root.string());
  sim::Program().program_path = dos_path;
  sim::Program().command_tail.clear();  // no switch: the viewer detects the adapter
  if (!sim::LoadImageFacts(file.string()))
    throw ShotError(request.input + ": not a document executable (no MZ header)");

  size_t next = 0;
  sim::Picture last;
  int pages = 0;
  sim::SetIdleHook([&] {
    if (next < request.keys.size()) return sim::PushKey(request.keys[next++]);
    if (!on_page || pages >= kMaxPages) return;
    sim::Picture seen = sim::RenderScreen();
    if (pages && seen.rgb == last.rgb) return;  // PgDn went nowhere: the last page
    on_page(ShownColours(seen, request.adapter));
    last = std::move(seen);
    ++pages;
    sim::PushKey(kKeyPgDn);
  });
  sim::Outcome out = sim::Run(program);
  sim::SetIdleHook(nullptr);
  if (!request.saved_copy.empty()) drive.SaveCopy(request.saved_copy);
  if (out.ending != sim::Ending::kWaitingForKey && out.ending != sim::Ending::kExited)
    throw ShotError(request.input + ": the viewer " + EndingText(out.ending));

  Shot shot;
  sim::Picture seen = sim::RenderScreen();
  shot.in_adapter_mode = ShowsAdapterMode(seen, request.adapter);
  shot.picture = ShownColours(seen, request.adapter);
  shot.ending = out.ending;
  shot.graphics_shown = seen.kind != sim::ScreenKind::kText && seen.kind != sim::ScreenKind::kBlank;
  shot.console = sim::ConsoleText();
  return shot;
}

}  // namespace pcrun
