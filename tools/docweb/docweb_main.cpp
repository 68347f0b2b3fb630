// docweb_main.cpp — the program docweb: built once with each version's
// viewer core (DOCWEB_VERSION 110 or 130), which checks that the viewer
// shows a page before it writes one, and once without a core as the front
// (DOCWEB_VERSION 0) that hands over to the right one. The browser build's
// files lie in DOCWEB_ASSET_DIR, or installed beside the stubs. Host side.
#include <filesystem>
#include <string>

#include "docweb/docweb.h"

#if DOCWEB_VERSION
extern "C" void RunProgram();  // the viewer's whole run, from the core
#endif

namespace {

// The browser build's files: installed, in the data folder at a fixed path
// from this program's own; in the build, DOCWEB_ASSET_DIR.
std::string AssetDir() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    std::filesystem::path installed =
        (self.parent_path() / DOCWEB_DATA_FROM_PROGRAM / "web").lexically_normal();
    if (std::filesystem::exists(installed / "page.html", ec)) return installed.string();
  }
  return DOCWEB_ASSET_DIR;
}

}  // namespace

int main(int argc, char** argv) {
#if DOCWEB_VERSION
  return docweb::RunTool(argc, argv, AssetDir(), DOCWEB_VERSION, RunProgram);
#else
  return docweb::RunTool(argc, argv, AssetDir(), 0, nullptr);
#endif
}
