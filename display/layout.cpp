// layout.cpp — the adapter kind and screen geometry of the run, and the
// framebuffer layout of each adapter with a graphics mode. Core (both
// targets).
#include "display/layout.h"

int16_t AdapterKind;
ScreenGeometry Screen;
Layout Display;

namespace {

// The layout of an entry in this version: Hercules' page and height differ.
constexpr Layout LayoutFrom(const AdapterEntry& a) {
  return Layout{kVersion == 110 ? a.window_110 : a.window_130,
                (uint16_t)(a.bank_mask * kBankBytes),
                a.bank_shift,
                a.bank_mask,
                a.planar,
                a.mode,
                kVersion == 110 ? a.bottom_110 : a.bottom_130,
                a.ground,
                a.ground_rows};
}

// One layout object per entry of kAdapters, made at compile time: the
// names and the other version's facts stay out of the program.
template <int I>
constexpr Layout kLayoutOf = LayoutFrom(kAdapters[I]);

// A kind without a graphics mode takes EGA's layout, on which nothing is drawn.
constexpr int kEgaIndex = (int)(EntryOf(kEga) - kAdapters);

// The comparisons of a kind with each entry, one after the other, unrolled
// at compile time; EGA's layout ends them.
template <int I = 0>
const Layout& LayoutAt(int16_t kind) {
  if constexpr (I == kAdapterCount) {
    return kLayoutOf<kEgaIndex>;
  } else {
    if (I != kEgaIndex && kind == kAdapters[I].kind) return kLayoutOf<I>;
    return LayoutAt<I + 1>(kind);
  }
}

// One bit per kind, for a test without a chain of comparisons.
constexpr uint16_t KindsWithAMode() {
  uint16_t bits = 0;
  for (const AdapterEntry& a : kAdapters) bits = (uint16_t)(bits | 1 << a.kind);
  return bits;
}
constexpr uint16_t kKindsWithAMode = KindsWithAMode();

}  // namespace

bool HasGraphicsMode() {
  return (uint16_t)AdapterKind < 16 && ((kKindsWithAMode >> AdapterKind) & 1);
}

int16_t RowsPerPage() { return (int16_t)((Screen.bottom - 15) / 15); }

const Layout& LayoutOf(int16_t kind) { return LayoutAt(kind); }

uint16_t RowOffset(int16_t kind, int16_t y) {
  const Layout& l = LayoutOf(kind);
  const uint16_t row = (uint16_t)y;
  return (uint16_t)((row >> l.bank_shift) * kRowBytes + (row & l.bank_mask) * kBankBytes);
}

uint16_t WindowSegment() { return Display.window; }
