// fuzz_support.h — what the fuzz targets share: reading the input as a
// fixed layout of fields, the document file built from it (the structure
// stays whole, so mutations land in the count, the glyphs, the cut and the
// text), and the tighter access checks around the core's heap and drawing
// operations. Host side; the targets link the core of one stub version.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/sim/sim.h"

namespace fuzz {

// The input's fields, front to back; past the end every field reads 0.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint16_t Word() {
    uint16_t lo = Byte();
    return (uint16_t)(lo | (Byte() << 8));
  }
  size_t Left() const { return at_ < size_ ? size_ - at_ : 0; }
  // Everything not read yet.
  std::vector<uint8_t> Rest() {
    std::vector<uint8_t> rest(data_ + (at_ < size_ ? at_ : size_), data_ + size_);
    at_ = size_;
    return rest;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

// The stand-in stub in front of every document: an MZ header stating 48
// bytes, and the saved settings (1.30) behind it at 32 (Hercules sync) and
// 33 (background, text), their positions in the header's record at 1Ch and
// 1Eh. The payload starts at 48.
constexpr uint32_t kStubBytes = 48;
constexpr uint32_t kSyncAt = 32;
constexpr uint32_t kColoursAt = 33;
struct Settings {
  uint8_t sync = 0x2B, background = 0x00, text = 0x3F;
};
std::vector<uint8_t> StandInStub(const Settings& settings);

// The document section of an input, in this order:
//   cut      1 byte: 0 mod 4 whole file, 1 cut in the font, 2 in the count,
//            3 in the glyphs (at `at` modulo the section's length)
//   count    2 bytes: the glyph count the file states
//   glyphs   1 byte: how many glyph bitmaps the file holds
//   at       2 bytes: where a cut falls
//   text     the rest of the input
// The font and glyph bitmaps are fixed patterns: their bytes never steer
// the viewer, only where it reads them from.
std::vector<uint8_t> DocumentFromInput(Reader& in, const Settings& settings);

// The document as DOC.EXE in the fuzz folder; the sim's image facts from it.
void WriteDocument(const std::vector<uint8_t>& file);
const std::string& Folder();  // made once per process, removed at its end
std::string DocumentPath();   // host path of DOC.EXE
void WriteFile(const std::string& host_path, const std::vector<uint8_t>& bytes);

// What an earlier input left in the core's globals, which a DOS program
// would find zeroed at its start.
void ClearCoreState();

// Turns the tighter checks on for the run that follows: every heap block is
// its own region (a gap behind it), and no write may reach the adapter
// windows except inside the cells that the drawing operation running now
// was asked to draw.
void StartChecks();

[[noreturn]] void Fail(const char* what, const sim::Outcome* out = nullptr);

// Pixel rows of the current adapter kind (its mode), for the limits.
int ModeRows();

}  // namespace fuzz
