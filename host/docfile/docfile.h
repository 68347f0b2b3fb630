// docfile.h — reads a document executable (or a bare stub) back: what its
// MZ header states, which viewer version it carries, where its settings lie
// and what they hold, its font, glyphs and text, and what is wrong with a
// damaged one. The one reader the tools and the simulated PC share. Host
// side only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/errors.h"
#include "payload/format.h"

namespace docfile {

// The file is no document executable, or one the viewer would show no text
// of; the message says what is wrong and at which file offset.
class DocumentError : public cli::Error {
 public:
  using cli::Error::Error;
};

enum class StubKind {
  kOwnStub,    // our header: the settings' positions in its record at 1Ch/1Eh
  kOtherStub,  // an image of exactly 16560 (1.10) or 10832 (1.30) bytes
};

// What the MZ header states, and what that means for the payload behind it.
struct Image {
  uint32_t bytes = 0;       // the file size the header states
  uint32_t payload_at = 0;  // where the payload starts: our record at 1Ah, else `bytes`
  uint16_t header_paras = 0;
  uint16_t min_alloc_paras = 0;
  StubKind stub_kind = StubKind::kOwnStub;
  uint32_t sync_setting_at = 0;    // file position of the Hercules shift byte, 0: none
  uint32_t colour_setting_at = 0;  // of BackgroundColour, TextColour; 0: none
  int version = 0;                 // 110 or 130; 0 when nothing tells
  bool menu = false;               // the menu of a work's volumes ("Menu Ver 1.x0"), no viewer
};

// Reads the header from `bytes` (the header alone, or more of the file) and
// sniffs the version in as much of the image as `bytes` holds: the help
// title "Ver 1.10" or "Ver 1.30" when exactly one of them is there, else the
// other stubs' image size. Accepts "ZM" as DOS does. Throws DocumentError
// for no header, no pages, a last page over 511 bytes, or a header larger
// than the image.
Image ReadImage(const std::vector<uint8_t>& bytes);

// 110 or 130 when exactly one of the two help titles lies in bytes[0, end).
int NamedVersion(const std::vector<uint8_t>& bytes, size_t end);

// Cells the viewer draws itself, whatever the document holds.
constexpr uint8_t kUpArrowCell = 0x18;
constexpr uint8_t kDownArrowCell = 0x19;
constexpr char32_t kUpArrow = 0x2191;
constexpr char32_t kDownArrow = 0x2193;

using Cell = std::array<uint8_t, kCellRows>;     // top row first, bit 7 leftmost
using Glyph = std::array<uint8_t, kGlyphBytes>;  // per row: left byte, right byte

struct Settings {
  bool present = false;  // both positions lie inside the image
  uint8_t sync = 0;      // Hercules register-2 value
  uint8_t background = 0, text = 0;
};

struct Document {
  std::vector<uint8_t> bytes;  // the whole file
  Image image;
  int version = 0;           // whose rules read the text: the image's unless asked otherwise
  uint16_t glyph_count = 0;  // the count field
  uint16_t glyph_bytes = 0;  // what the viewer reads as glyphs: 30 x count in 16 bits
  uint16_t glyphs_read = 0;  // the whole glyphs in them: glyph_bytes / 30
  size_t text_at = 0, text_bytes = 0;
  std::vector<std::string> problems;  // what the viewer shows oddly or not at all

  size_t FontAt() const { return image.payload_at; }
  Cell CellBitmap(uint8_t value) const;
  Glyph GlyphBitmap(size_t index) const;  // index below glyphs_read
  std::vector<uint8_t> Text() const;
  Settings SavedSettings() const;
};

// Takes the file apart as the viewer of `version` (0: the image's) reads it.
// Throws DocumentError when it is no MZ executable, states more bytes than
// it holds, names no version and none is given, or ends before any text
// (inside the font, the count or the glyphs, or right after them). Problems
// that still leave a text to show are listed in `problems`.
Document ReadDocument(std::vector<uint8_t> bytes, int version = 0);
// The same for a file ("-": standard input); messages begin with its path.
// Throws DocumentError also when it cannot be read, is a folder or is larger
// than files::kInputCap.
Document OpenDocument(const std::string& path, int version = 0);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// The lines as the viewer of doc.version indexes and reads them, without
// line ends, and the bytes behind the last line end that belong to no line.
struct Lines {
  std::vector<std::string> lines;
  std::string trailing;
};
Lines SplitLines(const Document& doc);

// NAME1.EXE, NAME2.EXE, ... beside the menu NAME.EXE (or any name): the
// base shortened so that with the digits of `count` it keeps to eight
// characters, as makedoc writes the volumes and the menu runs them.
std::vector<std::string> VolumeNames(const std::string& menu_path, size_t count);
// The volumes a menu lists (one line of its text each).
std::vector<std::string> VolumesOfMenu(const std::string& menu_path, const Document& menu);

// Per-version limits: the lines a viewer indexes.
int MaxLinesOf(int version);

// A version as the tools' options name it, "110" or "1.10", "130" or
// "1.30"; 0 for anything else.
int VersionNamed(const std::string& text);

}  // namespace docfile
