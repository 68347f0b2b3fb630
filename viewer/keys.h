// keys.h — the keys the viewer answers: their key words (scan code high,
// character low, as the BIOS keyboard service gives them) and one table of
// their names, which docshot's --keys, the page (its table is generated from
// this one at build time) and the fuzzers read. The same for both versions;
// the viewer itself uses the words alone.
#pragma once
#include <stdint.h>

constexpr uint16_t kKeyF1 = 0x3B00;
constexpr uint16_t kKeyF2 = 0x3C00;
constexpr uint16_t kKeyF5 = 0x3F00;
constexpr uint16_t kKeyF6 = 0x4000;
constexpr uint16_t kKeyF7 = 0x4100;
constexpr uint16_t kKeyF8 = 0x4200;
constexpr uint16_t kKeyF9 = 0x4300;
constexpr uint16_t kKeyHome = 0x4700;
constexpr uint16_t kKeyUp = 0x4800;
constexpr uint16_t kKeyPgUp = 0x4900;
constexpr uint16_t kKeyEnd = 0x4F00;
constexpr uint16_t kKeyDown = 0x5000;
constexpr uint16_t kKeyPgDn = 0x5100;
constexpr uint16_t kKeyEsc = 0x011B;
constexpr uint16_t kKeyUpperY = 0x1559;
constexpr uint16_t kKeyLowerY = 0x1579;
constexpr uint16_t kKeyUpperN = 0x314E;
constexpr uint16_t kKeyLowerN = 0x316E;
constexpr uint16_t kKeyEnter = 0x1C0D;  // the menu of a work's volumes

struct KeyEntry {
  const char* name;  // as docshot's --keys and the fuzz corpus name it
  uint16_t word;
  const char* browser;  // the browser's name for it (KeyboardEvent.key); null: the page keeps it
};

// The viewer's keys, the answers of its save prompt, and Enter, which the
// menu of a work's volumes takes. The fuzzers number the keys in this order.
// clang-format off
constexpr KeyEntry kKeyTable[] = {
    {"F1", kKeyF1, "F1"},
    {"F2", kKeyF2, "F2"},
    {"F5", kKeyF5, "F5"},
    {"F6", kKeyF6, "F6"},
    {"F7", kKeyF7, "F7"},
    {"F8", kKeyF8, "F8"},
    {"F9", kKeyF9, "F9"},
    {"Home", kKeyHome, "Home"},
    {"Up", kKeyUp, "ArrowUp"},
    {"PgUp", kKeyPgUp, "PageUp"},
    {"End", kKeyEnd, "End"},
    {"Down", kKeyDown, "ArrowDown"},
    {"PgDn", kKeyPgDn, "PageDown"},
    {"Esc", kKeyEsc, "Escape"},
    {"Y", kKeyUpperY, "Y"},
    {"y", kKeyLowerY, "y"},
    {"N", kKeyUpperN, "N"},
    {"n", kKeyLowerN, "n"},
    {"Enter", kKeyEnter, nullptr},
};
// clang-format on
constexpr int kKeyCount = sizeof kKeyTable / sizeof kKeyTable[0];
