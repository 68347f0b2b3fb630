// document.cpp — a document executable taken apart as its viewer reads it:
// the image, the font, the glyph count and glyphs, the text; and, for a
// damaged file, where it ends or which counts disagree. Host side only.
#include <algorithm>
#include "docfile/text_checks.h"
#include "files/files.h"

namespace docfile {
namespace {

std::string At(size_t offset) { return "file offset " + std::to_string(offset); }

// Where a file that ends before its text ends, in the payload's terms.
[[noreturn]] void ThrowCut(const Document& d, size_t count_at, size_t glyphs_at) {
  // The tests follow the layout (font, count, glyphs, text), and each relies on the ones before it
  // having passed, which keeps the subtractions from going below zero. ReadDocument has already
  // made sure that size is at least payload.
  size_t size = d.bytes.size(), payload = d.image.payload_at;
  if (size == payload)
    throw DocumentError("no payload: the file ends where the stub's image does (" + At(size) +
                        ")");
  if (size < count_at)
    throw DocumentError("the file ends " + std::to_string(size - payload) +
                        " bytes into the font of " + std::to_string(kFontBytes) +
                        " bytes (" + At(size) + "); no glyph count, no text");
  if (size < glyphs_at)
    throw DocumentError("the file ends inside the glyph count (" + At(size) + "); no text");
  // From here on the count field was complete, so glyph_bytes holds what the file states and not
  // its initial zero.
  size_t want = glyphs_at + d.glyph_bytes;
  if (size < want)
    throw DocumentError("the glyph count says " + std::to_string(d.glyph_count) +
                        " glyphs, but the file holds " +
                        std::to_string((size - glyphs_at) / kGlyphBytes) +
                        (((size - glyphs_at) % kGlyphBytes) ? " and a part" : "") +
                        " behind it (it ends at " + At(size) + ", the glyphs at " + At(want) +
                        "); no text");
  // Only size == want is left, because the caller comes here with a size no greater than the
  // text's position.
  throw DocumentError("no text: the file ends right after the " +
                      std::to_string(d.glyphs_read) + " glyphs (" + At(size) + ")");
}

void NoteSettings(const Document& d, std::vector<std::string>* problems) {
  const Image& im = d.image;
  // The colour setting is two bytes, so its second one is tested: a pair that straddles the end of
  // the image is reported too. A sync position of 0 means none and is skipped.
  for (uint32_t at : {im.sync_setting_at, im.colour_setting_at + 1}) {
    if (at && at >= im.payload_at)
      problems->push_back("the header places a setting at " + At(at) +
                          ", outside the stub's image of " + std::to_string(im.payload_at) +
                          " bytes");
  }
}

}  // namespace

Cell Document::CellBitmap(uint8_t value) const {
  Cell cell;
  // No bounds check is needed for a document from ReadDocument, which throws unless the file goes
  // on past the font and glyphs.
  std::copy_n(bytes.begin() + (ptrdiff_t)(FontAt() + value * kCellRows), kCellRows, cell.begin());
  return cell;
}

Glyph Document::GlyphBitmap(size_t index) const {
  Glyph glyph;
  // Glyphs follow the font and the count field without gaps: index 2 starts 60 bytes after the
  // count. The index is not checked here.
  size_t at = FontAt() + kFontBytes + kCountBytes + index * kGlyphBytes;
  std::copy_n(bytes.begin() + (ptrdiff_t)at, kGlyphBytes, glyph.begin());
  return glyph;
}

std::vector<uint8_t> Document::Text() const {
  return std::vector<uint8_t>(bytes.begin() + (ptrdiff_t)text_at,
                              bytes.begin() + (ptrdiff_t)(text_at + text_bytes));
}

Settings Document::SavedSettings() const {
  Settings s;
  const Image& im = image;
  // All or nothing: if either position is 0 or outside the image, `present` stays false and the
  // values stay 0. The reads below are in range because ReadDocument refuses a payload_at beyond
  // the file's end.
  s.present = im.sync_setting_at && im.colour_setting_at && im.sync_setting_at < im.payload_at &&
              im.colour_setting_at + 1 < im.payload_at;
  if (!s.present) return s;
  s.sync = bytes[im.sync_setting_at];
  s.background = bytes[im.colour_setting_at];
  s.text = bytes[im.colour_setting_at + 1];
  return s;
}

Document ReadDocument(std::vector<uint8_t> bytes, int version) {
  Document d;
  d.bytes = std::move(bytes);
  d.image = ReadImage(d.bytes);
  // Has to precede any use of payload_at as an index. A file that ends exactly at payload_at
  // passes here and is told as "no payload" by ThrowCut.
  if (d.image.payload_at > d.bytes.size())
    throw DocumentError("not a document executable: its MZ header states " +
                        std::to_string(d.image.payload_at) + " bytes, the file holds " +
                        std::to_string(d.bytes.size()));
  // A version asked for wins over the image's, so a stub that names none can still be read.
  d.version = version ? version : d.image.version;
  if (d.version != 110 && d.version != 130)
    throw DocumentError("the stub names no viewer version (neither \"Ver 1.10\" nor \"Ver 1.30\")");
  size_t count_at = d.image.payload_at + kFontBytes, glyphs_at = count_at + kCountBytes;
  // The count is read only when both its bytes are there. Otherwise it stays 0, text_at equals
  // glyphs_at, and the length test below ends in ThrowCut.
  if (d.bytes.size() >= glyphs_at) {
    d.glyph_count = (uint16_t)(d.bytes[count_at] | (d.bytes[count_at + 1] << 8));
    // The product wraps at 65536: a count of 2200 gives 66000, kept as 464, which is 15 whole
    // glyphs and 14 bytes over. The text then starts 464 bytes after the count field.
    d.glyph_bytes = (uint16_t)(d.glyph_count * kGlyphBytes);  // 16 bits, as the viewer takes it
    d.glyphs_read = d.glyph_bytes / kGlyphBytes;
  }
  size_t text_at = glyphs_at + d.glyph_bytes;  // past a part glyph too, as the viewer skips it
  // Equality counts as cut as well, so whatever gets past this line has at least one byte of text.
  if (d.bytes.size() <= text_at) ThrowCut(d, count_at, glyphs_at);
  d.text_at = text_at;
  d.text_bytes = d.bytes.size() - text_at;
  // Listed and not thrown, since there is still a text to show at the position worked out above.
  if (d.glyph_count > kMaxGlyphs)
    d.problems.push_back("the glyph count " + std::to_string(d.glyph_count) + " is past the " +
                         std::to_string(kMaxGlyphs) + " a payload holds; the viewer takes " +
                         std::to_string(d.glyphs_read) + " glyphs (30 x N in 16 bits)" +
                         (d.glyph_bytes % kGlyphBytes
                              ? " and skips " + std::to_string(d.glyph_bytes % kGlyphBytes) +
                                    " bytes before the text"
                              : std::string()));
  NoteSettings(d, &d.problems);
  NoteTextProblems(d, &d.problems);
  return d;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  try {
    return files::ReadInput(path);
  } catch (const cli::Error& e) {
    // The location is folded into the message and the new error's own stays empty, so cli::Run
    // puts the tool's name in front of the path.
    throw DocumentError(e.Location() + ": " + e.what());
  }
}

Document OpenDocument(const std::string& path, int version) {
  // Kept outside the try block: ReadFileBytes already puts the location into its message, and the
  // handler below would add the name a second time.
  std::vector<uint8_t> bytes = ReadFileBytes(path);
  try {
    Document d = ReadDocument(std::move(bytes), version);
    for (std::string& p : d.problems) p = files::InputName(path) + ": " + p;
    return d;
  } catch (const DocumentError& e) {
    throw DocumentError(files::InputName(path) + ": " + e.what());
  }
}

}  // namespace docfile
