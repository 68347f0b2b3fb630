// settings_preset.cpp — the stub's MZ header carries, behind its fixed
// fields, the file offsets of the Hercules sync value (0x1C) and of the
// background and text colours (0x1E); DOS loads the viewer's initial
// values from there, and F9 writes them there.
#include "makedoc/settings_preset.h"

#include "makedoc/diagnostics.h"

namespace makedoc {
namespace {

constexpr size_t kSyncOffsetField = 0x1C;
constexpr size_t kColourOffsetField = 0x1E;

size_t SettingOffset(const std::vector<uint8_t>& stub, size_t field, size_t bytes) {
  size_t at = stub.size() > field + 1 ? (stub[field] | (stub[field + 1] << 8)) : 0;
  if (at == 0 || at + bytes > stub.size()) {
    throw ToolError("",
                    "the stub does not say where its saved settings lie; "
                    "presets need the build's own viewer stub");
  }
  return at;
}

}  // namespace

void ApplyPresets(const Options& o, std::vector<uint8_t>* stub) {
  if (o.has_colours) {
    size_t at = SettingOffset(*stub, kColourOffsetField, 2);
    (*stub)[at] = o.background_colour;
    (*stub)[at + 1] = o.text_colour;
  }
  if (o.has_hercules_shift) {
    size_t at = SettingOffset(*stub, kSyncOffsetField, 1);
    (*stub)[at] = static_cast<uint8_t>((*stub)[at] + o.hercules_shift);
  }
}

}  // namespace makedoc
