// framebuffer.h — what the display files share about the adapters' memory:
// the row width, which kinds are planar, and the step from one pixel row to
// the next inside a cell. Core (both targets), internal to display/.
#pragma once
#include <stdint.h>

#include "display/display.h"

constexpr uint16_t kRowBytes = 80;  // 640 pixels, one byte per cell column
constexpr uint16_t kColumns = 80;   // cell columns 0 to 79
constexpr uint16_t kBankBytes = 8192;

constexpr uint16_t kEgaWindow = 0xA000;
constexpr uint16_t kCgaWindow = 0xB800;
// 1.10 draws Hercules graphics on page 0, 1.30 on page 1.
constexpr uint16_t kHerculesWindow = (kVersion == 110) ? 0xB000 : 0xB800;

constexpr uint8_t kAllPlanes = 15;

inline bool IsPlanar() { return AdapterKind == kEga || AdapterKind == kVga; }

// The offset of the next pixel row, from the offset of the current one. The
// interleaved layouts wrap from their last bank back to bank 0, one 80-byte
// row further on.
template <int16_t kKind>
inline uint16_t NextRow(uint16_t o) {
  if constexpr (kKind == kCga) {
    return o >= kBankBytes ? (uint16_t)(o - (kBankBytes - kRowBytes)) : (uint16_t)(o + kBankBytes);
  } else if constexpr (kKind == kHercules) {
    return o >= 3 * kBankBytes ? (uint16_t)(o - (3 * kBankBytes - kRowBytes))
                               : (uint16_t)(o + kBankBytes);
  } else {
    return (uint16_t)(o + kRowBytes);
  }
}

// The same step for the kind chosen at run time.
inline uint16_t NextRowOf(int16_t kind, uint16_t o) {
  if (kind == kCga) return NextRow<kCga>(o);
  if (kind == kHercules) return NextRow<kHercules>(o);
  return NextRow<kEga>(o);
}

// The step back to the row above: from bank 0 into the last bank one
// 80-byte row back, else one bank down.
inline uint16_t PreviousRowOf(int16_t kind, uint16_t o) {
  if (kind == kCga)
    return o >= kBankBytes ? (uint16_t)(o - kBankBytes) : (uint16_t)(o + (kBankBytes - kRowBytes));
  if (kind == kHercules)
    return o >= kBankBytes ? (uint16_t)(o - kBankBytes)
                           : (uint16_t)(o + (3 * kBankBytes - kRowBytes));
  return (uint16_t)(o - kRowBytes);
}
