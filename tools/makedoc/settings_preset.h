// settings_preset.h — the viewer's saved settings written into the stub
// before a document is built on it: the colours (both versions) and the
// Hercules picture shift (1.30), in the bytes the viewer's F9 writes.
#pragma once
#include <cstdint>
#include <vector>

#include "makedoc/options.h"

namespace makedoc {

// Throws ToolError when the stub does not say where its settings lie.
void ApplyPresets(const Options& options, std::vector<uint8_t>* stub);

}  // namespace makedoc
