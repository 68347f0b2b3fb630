// document_input.h — how every fuzz target reads its input: a fixed layout
// of fields, and the document file built from it, so that mutations land in
// the stand-in stub's header, the count, the glyphs, the cut and the text
// and the structure stays whole. Shared by the viewer targets (which link
// one version's core) and the host targets (which link none).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <vector>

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

// The stand-in stub in front of every document: 48 bytes, an MZ header of
// our link script's form, the saved settings (1.30) behind it at 32
// (Hercules sync) and 33 (background, text), their positions in the
// header's record at 1Ch and 1Eh, and the version's help title at 36. The
// payload starts at 48, which the header records at 1Ah; how the rest of
// the header states the file's size varies (kHeaderForms): a reader that
// took the payload's place from the size would read it wrongly.
constexpr uint32_t kStubBytes = 48;
constexpr uint32_t kSyncAt = 32;
constexpr uint32_t kColoursAt = 33;
constexpr uint32_t kTitleAt = 36;
struct Settings {
  uint8_t sync = 0x2B, background = 0x00, text = 0x3F;
};
// The forms of the header, by the header field's value mod kHeaderForms:
//   0  the size the link writes (48) and the record
//   1  the size and no record, as other stubs have it
//   2  the last page's bytes damaged to 511 (header bytes 2-3 FF 01)
//   3  whole pages: one to three (bits 3-4 of the field), the last full
//   4  "ZM" for "MZ", which DOS takes too
constexpr uint8_t kHeaderForms = 5;
std::vector<uint8_t> StandInStub(int version, const Settings& settings, uint8_t header = 0);

// The document section of an input, in this order:
//   cut      1 byte: 0 mod 4 whole file, 1 cut in the font, 2 in the count,
//            3 in the glyphs (at `at` modulo the section's length)
//   count    2 bytes: the glyph count the file states
//   glyphs   1 byte: how many glyph bitmaps the file holds
//   at       2 bytes: where a cut falls
//   header   1 byte: the stand-in stub's header form (above)
//   text     the rest of the input
// The font and glyph bitmaps are fixed patterns: their bytes never steer
// the viewer, only where it reads them from.
std::vector<uint8_t> DocumentFromInput(Reader& in, const Settings& settings, int version);

}  // namespace fuzz
