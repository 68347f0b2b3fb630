// viewer_fixture.h — runs the whole viewer on a document on the simulated
// PC: keys typed before the start or step by step whenever the viewer waits
// for one, and the screen read back cell by cell through the numbered font
// (every pixel row of cell c holds the byte c). Host test support.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "display/display.h"
#include "document_fixture.h"
#include "payload/payload.h"
#include "viewer/viewer.h"

namespace viewtest {

// "L1" to "Ln".
inline std::vector<std::string> NumberedLines(int n) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) lines.push_back("L" + std::to_string(i));
  return lines;
}

// The bottom value of the screen geometry on the machine now simulated.
inline int Bottom() {
  switch (sim::CurrentMachine()) {
    case sim::Machine::kCga: return 199;
    case sim::Machine::kEga: return 349;
    case sim::Machine::kVga: return 479;
    case sim::Machine::kHercules: return kVersion == 110 ? 392 : 408;
    default: return 0;
  }
}
inline int Rows() { return (Bottom() - 15) / 15; }
inline bool Planar() {
  return sim::CurrentMachine() == sim::Machine::kEga || sim::CurrentMachine() == sim::Machine::kVga;
}

// Where byte column `col` of pixel row y lies in the CGA and Hercules
// windows (a linear address), or in each EGA and VGA plane (an offset).
inline uint32_t ScreenAddress(int col, int y) {
  switch (sim::CurrentMachine()) {
    case sim::Machine::kCga: return 0xB8000 + (y / 2) * 80 + (y % 2) * 8192 + col;
    case sim::Machine::kHercules:
      return (kVersion == 110 ? 0xB0000 : 0xB8000) + (y / 4) * 80 + (y % 4) * 8192 + col;
    default: return (uint32_t)(y * 80 + col);
  }
}

// Byte column `col` of pixel row y: one plane on EGA and VGA, else the
// adapter's interleaved window.
inline uint8_t ScreenByte(int col, int y, int plane = 0) {
  if (Planar()) return sim::PlaneByte(plane, (uint16_t)ScreenAddress(col, y));
  if (sim::CurrentMachine() == sim::Machine::kCga ||
      sim::CurrentMachine() == sim::Machine::kHercules)
    return sim::PeekByte(ScreenAddress(col, y));
  return 0;
}

inline void SetScreenByte(int col, int y, int plane, uint8_t v) {
  if (Planar())
    sim::SetPlaneByte(plane, (uint16_t)ScreenAddress(col, y), v);
  else
    sim::PokeByte(ScreenAddress(col, y), v);
}

// The cells of the text row whose top pixel row is y, from column `col`, as
// characters; blank cells at the end are dropped. plane -1 joins all four
// planes on EGA and VGA, so text in any colour over a cleared ground shows.
inline std::string CellsAt(int y, int col = 0, int n = 80, int plane = -1) {
  std::string s;
  for (int c = col; c < col + n && c < 80; ++c) {
    uint8_t b = 0;
    if (plane >= 0 || !Planar())
      b = ScreenByte(c, y, plane < 0 ? 0 : plane);
    else
      for (int p = 0; p < 4; ++p) b |= ScreenByte(c, y, p);
    s.push_back((char)b);
  }
  while (!s.empty() && s.back() == 0) s.pop_back();
  return s;
}

// What each text row of the page shows.
inline std::vector<std::string> ShownPage() {
  std::vector<std::string> rows;
  for (int r = 0; r < Rows(); ++r) rows.push_back(CellsAt(15 * r));
  return rows;
}

// The page for PageEnd p of a document of numbered lines.
inline std::vector<std::string> PageFor(int p, int lines) {
  std::vector<std::string> rows(Rows());
  int first = p - Rows() < 1 ? 1 : p - Rows();
  for (int k = first, r = 0; k < p && k <= lines; ++k, ++r) rows[r] = "L" + std::to_string(k);
  return rows;
}

// The number in the status line, read from plane 0 (digits in colour 9) on
// EGA and VGA.
inline std::string StatusField() { return CellsAt(Bottom() - 15, 6, 4, 0); }

// Every byte of pixel rows y1 to y2, all planes on EGA and VGA.
inline std::vector<uint8_t> Snapshot(int y1, int y2) {
  std::vector<uint8_t> bytes;
  for (int p = 0; p < (Planar() ? 4 : 1); ++p)
    for (int y = y1; y <= y2; ++y)
      for (int c = 0; c < 80; ++c) bytes.push_back(ScreenByte(c, y, p));
  return bytes;
}

// Writes back what Snapshot(y1, y2) read.
inline void PutSnapshot(int y1, int y2, const std::vector<uint8_t>& bytes) {
  size_t i = 0;
  for (int p = 0; p < (Planar() ? 4 : 1); ++p)
    for (int y = y1; y <= y2; ++y)
      for (int c = 0; c < 80; ++c) SetScreenByte(c, y, p, bytes[i++]);
}

inline bool SameVector(FarPtr a, FarPtr b) { return a.seg == b.seg && a.off == b.off; }

inline bool AllZero(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes)
    if (b) return false;
  return true;
}

// The map mask values the program set through 3C4h, in order.
inline std::vector<int> MapMaskWrites() {
  std::vector<int> masks;
  for (const sim::PortWrite& w : sim::PortTrace()) {
    if (w.port != 0x3C4 && w.port != 0x3C5) continue;
    if (w.word && (w.value & 0xFF) == 2) masks.push_back(w.value >> 8);
    if (!w.word && w.port == 0x3C5) masks.push_back(w.value);
  }
  return masks;
}

inline std::vector<int> PaletteValues(int reg) {
  std::vector<int> values;
  for (const sim::PaletteCall& c : sim::PaletteLog())
    if (c.reg == reg) values.push_back(c.value);
  return values;
}

class ViewerTest : public testdoc::DocumentTest {
 protected:
  // A fresh PC of another kind, on the same folder.
  void UseMachine(sim::Machine machine) {
    sim::Reset(machine);
    sim::MountDriveC(folder_.string());
    sim::Program().program_path = "C:\\DOC.EXE";
    if (std::filesystem::exists(DocPath())) ASSERT_TRUE(sim::LoadImageFacts(DocPath().string()));
  }

  void WriteNumbered(int lines) { WriteLines(NumberedLines(lines)); }

  // A step to run the next time the viewer waits for a key with none left;
  // it looks at the PC and types more. Without a further step the run ends
  // as waiting for a key.
  void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }

  sim::Outcome RunViewer(std::initializer_list<uint16_t> keys = {}) {
    sim::PushKeys(keys);
    size_t next = 0;
    sim::SetIdleHook([this, next]() mutable {
      if (next < steps_.size()) steps_[next++]();
    });
    sim::Outcome out = sim::Run([] { RunProgram(); });
    steps_.clear();
    return out;
  }

  // The file's bytes now.
  std::vector<uint8_t> DocBytes() const { return testdoc::ReadBytes(DocPath()); }

  std::vector<std::function<void()>> steps_;
};

}  // namespace viewtest
