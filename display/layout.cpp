// layout.cpp — the adapter kind and screen geometry of the run, and the
// framebuffer layout of each adapter with a graphics mode. Core (both
// targets).
#include "display/layout.h"

int16_t AdapterKind;
ScreenGeometry Screen;
Layout Display;

namespace {

// One bit per kind, for a test without a chain of comparisons.
constexpr uint16_t kKindsWithAMode = 1 << kCga | 1 << kEga | 1 << kHercules | 1 << kVga;

constexpr Layout kCgaLayout = {0xB800, kBankBytes, 1, 1, false, 0x06, 199, 0x55, 1};
constexpr Layout kEgaLayout = {0xA000, 0, 0, 0, true, 0x10, 349, 0xFF, 16};
constexpr Layout kVgaLayout = {0xA000, 0, 0, 0, true, 0x12, 479, 0xFF, 16};
constexpr Layout kHerculesLayout = {
    kHerculesWindow, 3 * kBankBytes, 2, 3, false, 0, (kVersion == 110) ? 392 : 408, 0x55, 1};

}  // namespace

bool HasGraphicsMode() {
  return (uint16_t)AdapterKind < 16 && ((kKindsWithAMode >> AdapterKind) & 1);
}

int16_t RowsPerPage() { return (int16_t)((Screen.bottom - 15) / 15); }

const Layout& LayoutOf(int16_t kind) {
  if (kind == kCga) return kCgaLayout;
  if (kind == kHercules) return kHerculesLayout;
  if (kind == kVga) return kVgaLayout;
  return kEgaLayout;
}

uint16_t RowOffset(int16_t kind, int16_t y) {
  const Layout& l = LayoutOf(kind);
  const uint16_t row = (uint16_t)y;
  return (uint16_t)((row >> l.bank_shift) * kRowBytes + (row & l.bank_mask) * kBankBytes);
}

uint16_t WindowSegment() { return Display.window; }
