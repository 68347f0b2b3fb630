// adapters.cpp — the adapters a run can be asked for: their machines,
// names, and the colours each shows. Host side only.
#include <filesystem>

#include "pcrun/pcrun.h"

namespace pcrun {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kBlack = 0x000000;

}  // namespace

sim::Machine MachineOf(Adapter adapter) {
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
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
  return "C:\\" + name;
}

sim::Picture ShownColours(const sim::Picture& picture, Adapter adapter) {
  sim::Picture shown = picture;
  bool two_level = picture.kind == sim::ScreenKind::kCgaGraphics ||
                   picture.kind == sim::ScreenKind::kHerculesGraphics;
  if (!two_level || adapter == Adapter::kEga || adapter == Adapter::kVga) return shown;
  for (size_t i = 0; i + 2 < shown.rgb.size(); i += 3) {
    bool lit = shown.rgb[i] || shown.rgb[i + 1] || shown.rgb[i + 2];
    uint8_t v = lit ? 0xFF : (uint8_t)kBlack;
    shown.rgb[i] = shown.rgb[i + 1] = shown.rgb[i + 2] = v;
  }
  return shown;
}

}  // namespace pcrun
