// image.cpp — the MZ header of a stub or document: the size it states, the
// settings' positions, and the viewer version it carries. Host side only.
#include <algorithm>
#include <cstring>

#include "docfile/docfile.h"

namespace docfile {
namespace {

// Little-endian, as MZ fields are: the bytes 10h 02h give 0210h. It reads b[at + 1] unchecked, so
// callers test the size first.
uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
  return (uint16_t)(b[at] | (b[at + 1] << 8));
}

bool Holds(const std::vector<uint8_t>& bytes, size_t end, const char* text) {
  // `end` may lie past the bytes at hand when only the header was read, hence the min. A match
  // must lie wholly before `stop`; search returns `stop` when there is none.
  auto stop = bytes.begin() + (ptrdiff_t)std::min(end, bytes.size());
  return std::search(bytes.begin(), stop, text, text + std::strlen(text)) != stop;
}

// Our link script's header: 32 bytes, no relocations, the record behind.
bool OwnHeader(const std::vector<uint8_t>& b) {
  // The size test stands first so that the Word calls after it stay inside the vector.
  return b.size() >= kOwnHeaderBytes && Word(b, kMzHeaderParasField) * 16u == kOwnHeaderBytes &&
         Word(b, kMzRelocationsField) == 0;
}

int OtherStubVersion(uint32_t image_bytes) {
  if (image_bytes == kOtherPayloadOffset110) return 110;
  if (image_bytes == kOtherPayloadOffset130) return 130;
  return 0;
}

void PlaceSettings(const std::vector<uint8_t>& b, Image* image) {
  int other = OtherStubVersion(image->bytes);
  // Our own header wins even if the image happens to have one of the other stubs' sizes. Another
  // 1.10 stub gets no positions, so both stay 0 and SavedSettings reports none present.
  if (other && !OwnHeader(b)) {
    image->stub_kind = StubKind::kOtherStub;
    if (other == 130) {
      image->sync_setting_at = kOtherSyncSetting130;
      image->colour_setting_at = kOtherColourSetting130;
    }
  } else if (OwnHeader(b)) {
    // Taken as the header states them, without a range check; NoteSettings and SavedSettings
    // compare them with payload_at later.
    image->sync_setting_at = Word(b, kSyncSettingField);
    image->colour_setting_at = Word(b, kColourSettingField);
  }
}

}  // namespace

int NamedVersion(const std::vector<uint8_t>& bytes, size_t end) {
  bool v110 = Holds(bytes, end, "Ver 1.10"), v130 = Holds(bytes, end, "Ver 1.30");
  // Equal means both titles or neither, and in both cases the text decides nothing.
  if (v110 == v130) return 0;
  return v110 ? 110 : 130;
}

Image ReadImage(const std::vector<uint8_t>& b) {
  bool signed_mz = b.size() >= kMzFixedHeaderBytes &&
                   ((b[0] == 'M' && b[1] == 'Z') || (b[0] == 'Z' && b[1] == 'M'));
  if (!signed_mz) throw DocumentError("no MZ header: not a DOS executable");
  uint16_t last_page = Word(b, kMzLastPageField), pages = Word(b, kMzPagesField);
  if (pages == 0 || last_page >= kMzPageBytes)
    throw DocumentError("MZ header with an impossible size (" + std::to_string(pages) +
                        " pages, " + std::to_string(last_page) + " bytes in the last)");
  Image image;
  image.bytes = StatedFileBytes(last_page, pages);
  image.header_paras = Word(b, kMzHeaderParasField);
  image.min_alloc_paras = Word(b, kMzMinAllocField);
  // Computed in 32 bits, since 65535 paragraphs come to 1048560 bytes.
  uint32_t header_bytes = image.header_paras * 16u;
  if (header_bytes < kMzFixedHeaderBytes || header_bytes > image.bytes)
    throw DocumentError("MZ header whose header size (" + std::to_string(image.header_paras) +
                        " paragraphs) does not fit its image");
  // The field is read only behind our own header; a recorded 0 falls back to the stated image
  // size.
  uint16_t recorded = OwnHeader(b) ? Word(b, kPayloadOffsetField) : 0;
  image.payload_at = recorded ? recorded : image.bytes;
  PlaceSettings(b, &image);
  // The search ends at payload_at, so a document whose text mentions "Ver 1.10" cannot change the
  // answer. That is why payload_at is settled first.
  image.version = NamedVersion(b, image.payload_at);
  image.menu = Holds(b, image.payload_at, "Menu Ver 1.");
  // The image size is asked only when the titles left it open: 16560 bytes then give 110.
  if (image.version == 0) image.version = OtherStubVersion(image.bytes);
  return image;
}

// Any version other than 110 gets the 1.30 limit, 0 included.
int MaxLinesOf(int version) { return version == 110 ? kMaxLines110 : kMaxLines130; }

int VersionNamed(const std::string& text) {
  if (text == "110" || text == "1.10") return 110;
  if (text == "130" || text == "1.30") return 130;
  return 0;
}

}  // namespace docfile
