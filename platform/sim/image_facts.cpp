// image_facts.cpp — the facts of the program's image that the link computes
// on DOS (where the payload starts, where the settings lie, how many
// paragraphs the image takes), read here from the stub's own MZ header, as
// DOS and the stub see it. Host side of the platform boundary.
#include <cstdio>

#include "pc.h"
#include "platform/exe_header.h"

namespace sim {

namespace {

uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
  return (uint16_t)(b[at] | (b[at + 1] << 8));
}

// Our link script's header: 32 bytes, no relocations, the settings' record behind.
bool OwnHeader(const std::vector<uint8_t>& b) {
  return b.size() >= kOwnHeaderBytes && Word(b, kMzHeaderParasField) * 16u == kOwnHeaderBytes &&
         Word(b, kMzRelocationsField) == 0;
}

// The facts the header states: the payload begins where our header's record
// at 1Ah says, as the stub has it compiled in, or else at the file size the
// header states (other stubs); the settings' file positions come from our header's record at
// 1Ch/1Eh (both versions' stubs carry it) or, behind another stub (known by
// its image size alone), from where that stub keeps them; the image is the
// load module plus the minimum allocation. False for no usable MZ header.
bool ReadHeader(const std::vector<uint8_t>& b, ImageFacts* facts) {
  bool signed_mz = b.size() >= kMzFixedHeaderBytes &&
                   ((b[0] == 'M' && b[1] == 'Z') || (b[0] == 'Z' && b[1] == 'M'));
  if (!signed_mz) return false;
  uint16_t last_page = Word(b, kMzLastPageField), pages = Word(b, kMzPagesField);
  if (pages == 0 || last_page >= kMzPageBytes) return false;
  uint32_t bytes = StatedFileBytes(last_page, pages);
  uint32_t header_bytes = Word(b, kMzHeaderParasField) * 16u;
  if (header_bytes < kMzFixedHeaderBytes || header_bytes > bytes) return false;
  uint32_t image_paras = (bytes - header_bytes + 15) / 16 + Word(b, kMzMinAllocField);
  if (image_paras > 0xFFFF) return false;
  uint16_t recorded = OwnHeader(b) ? Word(b, kPayloadOffsetField) : 0;
  facts->payload_offset = recorded ? recorded : bytes;
  facts->sync_setting_offset = facts->colour_setting_offset = 0;
  bool other = bytes == kOtherPayloadOffset110 || bytes == kOtherPayloadOffset130;
  if (other && !OwnHeader(b)) {
    if (bytes == kOtherPayloadOffset130) {
      facts->sync_setting_offset = kOtherSyncSetting130;
      facts->colour_setting_offset = kOtherColourSetting130;
    }
  } else if (OwnHeader(b)) {
    facts->sync_setting_offset = Word(b, kSyncSettingField);
    facts->colour_setting_offset = Word(b, kColourSettingField);
  }
  facts->image_paras = (uint16_t)image_paras;
  return true;
}

}  // namespace

bool LoadImageFacts(const std::vector<uint8_t>& bytes) {
  ImageFacts facts;
  if (!ReadHeader(bytes, &facts)) return false;
  pc.process.setup.image = facts;
  return true;
}

// Only the header counts: the image's bytes behind it tell nothing more.
bool LoadImageFacts(const std::string& host_path) {
  std::vector<uint8_t> header(kOwnHeaderBytes);
  std::FILE* f = std::fopen(host_path.c_str(), "rb");
  if (!f) return false;
  header.resize(std::fread(header.data(), 1, header.size(), f));
  std::fclose(f);
  return LoadImageFacts(header);
}

}  // namespace sim
