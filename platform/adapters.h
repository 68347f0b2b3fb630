// adapters.h — the display adapters of the PC as this system knows them: the
// AdapterKind codes, and one entry as data for each adapter with a graphics
// mode, with where the two versions differ (Hercules: page 0 and 392 rows in
// 1.10, page 1 and 408 rows in 1.30). The display's layouts, the switches of
// the viewers and the menu, the simulated PC's machines, docshot's adapter
// names and the page's adapter list all come from this table; what an
// adapter does differently is dispatched in code on these facts. Platform
// boundary, below the display; the same for both versions (no kVersion
// here), so that the simulated PC and the host side, built once, read it too.
#pragma once
#include <stdint.h>

// AdapterKind codes. Only the kinds of kAdapters have a graphics mode; the
// others come from detection alone and mean display operations draw
// nothing: 1.10's driver codes 2, 4 and 5 and kNotDetected, 1.30's
// kMonoTextOnly.
constexpr int16_t kAdapterNone = 0;  // not chosen yet
constexpr int16_t kCga = 1;
constexpr int16_t kMcga = 2;
constexpr int16_t kEga = 3;
constexpr int16_t kEga64K = 4;
constexpr int16_t kEgaMono = 5;
constexpr int16_t kHercules = 7;
constexpr int16_t kVga = 9;
constexpr int16_t kMonoTextOnly = -1;  // 1.30 probe: mono text, no Hercules signature
constexpr int16_t kNotDetected = -2;   // 1.10 detection: nothing found

// The mode of an adapter that the BIOS does not set: its own ports do (Hercules).
constexpr uint8_t kPortsMode = 0;

// Row y of the screen lies in bank y & bank_mask, at 80-byte row
// y >> bank_shift of that bank; the banks are 8192 bytes apart.
struct AdapterEntry {
  int16_t kind;       // its AdapterKind code
  char letter;        // the viewer's switch: /C, /E, /V, /H (either case)
  const char* name;   // the host tools' and the page's name
  const char* label;  // as the page's adapter list shows it
  uint8_t mode;       // the BIOS video mode the viewer sets, or kPortsMode
  bool planar;        // four planes behind the window: colour by map mask
  uint8_t bank_shift;
  uint8_t bank_mask;
  uint8_t ground;                   // the status line's ground: a byte filled into
  uint8_t ground_rows;              // this many rows (plane 1 of EGA/VGA, else a dotted line)
  uint16_t window_110, window_130;  // framebuffer segment
  int16_t bottom_110, bottom_130;   // bottom pixel row
};

// In the order the host tools and the page list them.
// clang-format off
constexpr AdapterEntry kAdapters[] = {
    // kind, switch, name, label, mode, planar, bank shift, mask, ground, rows,
    // window 1.10, 1.30, bottom 1.10, 1.30
    {kCga, 'C', "cga", "CGA", 0x06, false, 1, 1, 0x55, 1, 0xB800, 0xB800, 199, 199},
    {kEga, 'E', "ega", "EGA", 0x10, true, 0, 0, 0xFF, 16, 0xA000, 0xA000, 349, 349},
    {kVga, 'V', "vga", "VGA", 0x12, true, 0, 0, 0xFF, 16, 0xA000, 0xA000, 479, 479},
    {kHercules, 'H', "herc", "Hercules", kPortsMode, false, 2, 3, 0x55, 1, 0xB000, 0xB800, 392, 408},
};
// clang-format on
constexpr int kAdapterCount = sizeof kAdapters / sizeof kAdapters[0];

// The entry of a kind, or null for a kind without a graphics mode.
constexpr const AdapterEntry* EntryOf(int16_t kind) {
  for (const AdapterEntry& a : kAdapters)
    if (a.kind == kind) return &a;
  return nullptr;
}
