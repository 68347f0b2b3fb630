// settings_preset.cpp — the initial values of the viewer's saved settings,
// written into the stub where docfile says they lie (our header's record
// at 1Ch/1Eh, or another stub's fixed positions); DOS loads the viewer's
// initial values from there, and F9 writes them there.
#include "makedoc/settings_preset.h"

#include "docfile/docfile.h"
#include "makedoc/diagnostics.h"

namespace makedoc {
namespace {

enum class Setting { kSync, kColours };

size_t SettingOffset(const std::vector<uint8_t>& stub, Setting setting, size_t bytes) {
  size_t at = 0;
  try {
    docfile::Image image = docfile::ReadImage(stub);
    at = setting == Setting::kSync ? image.sync_setting_at : image.colour_setting_at;
  } catch (const docfile::DocumentError&) {
  }  // no header: no place for the settings either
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
    size_t at = SettingOffset(*stub, Setting::kColours, 2);
    (*stub)[at] = o.background_colour;
    (*stub)[at + 1] = o.text_colour;
  }
  if (o.has_hercules_shift) {
    size_t at = SettingOffset(*stub, Setting::kSync, 1);
    (*stub)[at] = static_cast<uint8_t>((*stub)[at] + o.hercules_shift);
  }
}

}  // namespace makedoc
