// adapters.cpp — the adapters a run can be asked for, from the table of
// platform/adapters.h: their names, and the colours each shows. Host side only.
#include <filesystem>

#include "pcrun/pcrun.h"

namespace pcrun {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kBlack = 0x000000;

}  // namespace

// The leading :: reaches the table's lookup, which this function's own name hides inside the
// namespace.
const AdapterEntry* EntryOf(Adapter adapter) { return ::EntryOf(static_cast<int16_t>(adapter)); }

std::string NameOf(Adapter adapter) {
  const AdapterEntry* entry = EntryOf(adapter);
  return entry ? entry->name : "mda";
}

// The match is case-sensitive, and *adapter keeps its old value when the result is false.
bool AdapterNamed(const std::string& name, Adapter* adapter) {
  for (const AdapterEntry& a : kAdapters)
    if (name == a.name) {
      *adapter = sim::MachineOf(a);
      return true;
    }
  return false;
}

std::string AdapterNameList(const char* between, const char* last) {
  std::string list;
  for (int i = 0; i < kAdapterCount; ++i) {
    // Nothing goes before the first name: with ", " and " or " four names read "cga, ega, vga or
    // herc".
    if (i) list += i + 1 == kAdapterCount ? last : between;
    list += kAdapters[i].name;
  }
  return list;
}

std::string DefaultDosPath(const std::string& host_path) {
  std::string name = fs::path(host_path).filename().string();
  // Only ASCII letters change; other bytes stay, and the name is not shortened: "out/book.exe"
  // gives C:\BOOK.EXE.
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
  return "C:\\" + name;
}

sim::Picture ShownColours(const sim::Picture& picture, Adapter adapter) {
  sim::Picture shown = picture;
  bool two_level = picture.kind == sim::ScreenKind::kCgaGraphics ||
                   picture.kind == sim::ScreenKind::kHerculesGraphics;
  const AdapterEntry* entry = EntryOf(adapter);
  // A CGA picture on a planar adapter keeps its colours too; without an entry it is still reduced.
  if (!two_level || (entry && entry->planar)) return shown;
  for (size_t i = 0; i + 2 < shown.rgb.size(); i += 3) {
    // One channel above zero is enough for white: 00 00 AA becomes FF FF FF.
    bool lit = shown.rgb[i] || shown.rgb[i + 1] || shown.rgb[i + 2];
    uint8_t v = lit ? 0xFF : (uint8_t)kBlack;
    shown.rgb[i] = shown.rgb[i + 1] = shown.rgb[i + 2] = v;
  }
  return shown;
}

}  // namespace pcrun
