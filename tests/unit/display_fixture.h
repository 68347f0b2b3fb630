// display_fixture.h — runs display operations on the simulated PC with a
// small font and glyph table of known bytes, and compares the whole
// framebuffer with a model built from the layout of each adapter. Host test
// support.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "display/display.h"
#include "payload/payload.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace disptest {

constexpr uint16_t kFontSeg = 0x3000;
constexpr uint16_t kGlyphSeg = 0x3100;
constexpr uint16_t kLineSeg = 0x4000;   // lines handed to DrawTextLine
constexpr uint16_t kBlockSeg = 0x5000;  // SavedArea blocks
constexpr int kTestGlyphs = 2;          // glyph count unless a test sets another

// Row r of font cell c: every row differs, so a row written out of place
// shows. Cell 0 is blank, as in every payload.
inline uint8_t FontByte(uint8_t c, int r) { return c == 0 ? 0 : (uint8_t)(c + 16 * r); }
// Row r of glyph i, left half (0) or right half (1).
inline uint8_t GlyphByte(int i, int r, int half) {
  uint8_t left = (uint8_t)(0x10 * (i + 1) + r);
  return half ? (uint8_t)~left : left;
}
// The hollow box drawn for a code without a bitmap, left and right half.
inline uint8_t BoxByte(int r, int half) {
  if (r == 0 || r == 14) return 0;
  if (r == 1 || r == 13) return half ? 0xFE : 0x7F;
  return half ? 0x02 : 0x40;
}

struct AdapterCase {
  const char* name;
  sim::Machine machine;
  int16_t kind;
  int16_t bottom;
};
inline const std::vector<AdapterCase>& Adapters() {
  static const std::vector<AdapterCase> cases = {
      {"CGA", sim::Machine::kCga, kCga, 199},
      {"EGA", sim::Machine::kEga, kEga, 349},
      {"VGA", sim::Machine::kVga, kVga, 479},
      {"Hercules", sim::Machine::kHercules, kHercules, kVersion == 110 ? 392 : 408},
  };
  return cases;
}

inline bool PlanarMachine() {
  return sim::CurrentMachine() == sim::Machine::kEga || sim::CurrentMachine() == sim::Machine::kVga;
}

// Offset of pixel row y in the window, as each adapter lays its rows out.
inline uint32_t ModelRowOffset(int16_t kind, int y) {
  if (kind == kCga) return (uint32_t)((y / 2) * 80 + (y % 2) * 8192);
  if (kind == kHercules) return (uint32_t)((y / 4) * 80 + (y % 4) * 8192);
  return (uint32_t)(y * 80);
}

// The framebuffer of the adapter: four planes of 64 KiB on EGA/VGA, else the
// window of 16 KiB (CGA) or 32 KiB (a Hercules page) in plane 0.
struct Frame {
  std::array<std::vector<uint8_t>, 4> planes;
};

inline uint32_t WindowBase() { return (uint32_t)WindowSegment() << 4; }
inline uint32_t WindowBytes() { return AdapterKind == kCga ? 16384 : 32768; }

inline Frame Capture() {
  Frame f;
  if (PlanarMachine()) {
    for (int p = 0; p < 4; ++p) {
      f.planes[p].resize(65536);
      for (uint32_t o = 0; o < 65536; ++o) f.planes[p][o] = sim::PlaneByte(p, (uint16_t)o);
    }
  } else {
    f.planes[0].resize(WindowBytes());
    for (uint32_t o = 0; o < WindowBytes(); ++o) f.planes[0][o] = sim::PeekByte(WindowBase() + o);
  }
  return f;
}

// Every byte of the framebuffer (plane p of EGA/VGA: value + p).
inline void Paint(uint8_t v) {
  if (PlanarMachine()) {
    for (int p = 0; p < 4; ++p)
      for (uint32_t o = 0; o < 65536; ++o) sim::SetPlaneByte(p, (uint16_t)o, (uint8_t)(v + p));
  } else {
    for (uint32_t o = 0; o < WindowBytes(); ++o) sim::PokeByte(WindowBase() + o, v);
  }
}

// "" when equal, else the first few differing bytes.
inline std::string Diff(const Frame& got, const Frame& want) {
  std::string out;
  int shown = 0;
  for (int p = 0; p < 4; ++p)
    for (size_t o = 0; o < want.planes[p].size() && shown < 6; ++o)
      if (got.planes[p][o] != want.planes[p][o]) {
        char line[80];
        std::snprintf(line, sizeof line, "plane %d offset %zu (row %zu col %zu): %02X, want %02X; ",
                      p, o, o / 80, o % 80, got.planes[p][o], want.planes[p][o]);
        out += line;
        ++shown;
      }
  return out;
}

// Writes `value` into byte column col of pixel row y of the model, in the
// planes of `mask` on EGA/VGA.
inline void Put(Frame& f, int col, int y, uint8_t value, uint8_t mask = 15) {
  uint32_t o = ModelRowOffset(AdapterKind, y) + (uint32_t)col;
  if (!PlanarMachine()) {
    f.planes[0][o] = value;
    return;
  }
  for (int p = 0; p < 4; ++p)
    if (mask & (1 << p)) f.planes[p][o] = value;
}

// The cells of one text row in the model, from column 0: '.' leaves a cell
// as it is, '_' is blank, '<' '>' are the halves of glyph 0, '(' ')' of
// glyph 1, '[' ']' of the hollow box, any other character its font cell.
inline void PutRow(Frame& f, int y, const std::string& layout, uint8_t mask = 15) {
  for (size_t c = 0; c < layout.size() && c < 80; ++c) {
    char ch = layout[c];
    if (ch == '.') continue;
    for (int r = 0; r < 15; ++r) {
      uint8_t v;
      switch (ch) {
        case '_': v = 0; break;
        case '<': v = GlyphByte(0, r, 0); break;
        case '>': v = GlyphByte(0, r, 1); break;
        case '(': v = GlyphByte(1, r, 0); break;
        case ')': v = GlyphByte(1, r, 1); break;
        case '[': v = BoxByte(r, 0); break;
        case ']': v = BoxByte(r, 1); break;
        default: v = FontByte((uint8_t)ch, r); break;
      }
      Put(f, (int)c, y + r, v, mask);
    }
  }
}

// Text drawn from column `col`: every character its own font cell.
inline void PutText(Frame& f, int y, int col, const std::string& text, uint8_t mask = 15) {
  for (size_t i = 0; i < text.size() && col + i < 80; ++i)
    for (int r = 0; r < 15; ++r) Put(f, col + (int)i, y + r, FontByte((uint8_t)text[i], r), mask);
}

inline std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Puts the test font and `glyphs` glyphs where the loader would, as the
// payload's FontBlock and GlyphTable.
inline void LoadTestFont(uint16_t glyphs) {
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 15; ++r)
      sim::PokeByte(((uint32_t)kFontSeg << 4) + c * 15 + r, FontByte((uint8_t)c, r));
  for (int i = 0; i < glyphs; ++i)
    for (int r = 0; r < 15; ++r)
      for (int h = 0; h < 2; ++h)
        sim::PokeByte(((uint32_t)kGlyphSeg << 4) + i * 30 + 2 * r + h, GlyphByte(i, r, h));
  FontBlock = MakeFar(kFontSeg, 0);
  GlyphTable = MakeFar(kGlyphSeg, 0);
  GlyphCount = glyphs;
}

// The bytes of a line, placed in far memory for DrawTextLine.
inline FarPtr PlaceLine(const std::string& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i)
    sim::PokeByte(((uint32_t)kLineSeg << 4) + i, (uint8_t)bytes[i]);
  return MakeFar(kLineSeg, 0);
}

// The version's line end, for building lines and texts.
inline const std::string kEnd(1, kLineEnd);

class DisplayTest : public ::testing::Test {
 protected:
  // Runs `body` as the program on a fresh PC of `machine`: the run-time
  // started, the test font loaded, AdapterKind `kind` and, if `enter`, the
  // graphics mode entered.
  void RunOn(sim::Machine machine, int16_t kind, const std::function<void()>& body,
             bool enter = true, uint16_t glyphs = kTestGlyphs) {
    sim::Reset(machine);
    if (prepare_) prepare_();
    sim::Outcome out = sim::Run([&] {
      StartRuntime();
      LoadTestFont(glyphs);
      AdapterKind = kind;
      Screen = ScreenGeometry{0, 0};
      if (enter) EnterGraphicsMode();
      body();
    });
    ASSERT_EQ(out.ending, sim::Ending::kReturned) << out.stdout_text;
  }
  void RunOn(const AdapterCase& a, const std::function<void()>& body) {
    RunOn(a.machine, a.kind, body);
  }

  // Adjusts the fresh PC before each run (the program's surroundings).
  std::function<void()> prepare_;
};

}  // namespace disptest
