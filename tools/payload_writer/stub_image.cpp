// stub_image.cpp — checks a viewer stub's MZ header and joins stub and
// payload into a document executable. The stubs find their payload at their
// own image size, so the stub must end exactly where its header says.
#include <algorithm>
#include <cstring>
#include <string>

#include "payload_writer/payload_writer.h"

namespace payload {
namespace {

constexpr size_t kMzHeaderBytes = 28;  // the fixed part of the header
constexpr size_t kPageBytes = 512;

uint16_t Word(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

bool Holds(const std::vector<uint8_t>& bytes, const char* text) {
  return std::search(bytes.begin(), bytes.end(), text, text + std::strlen(text)) != bytes.end();
}

}  // namespace

size_t StatedImageSize(const std::vector<uint8_t>& stub) {
  // DOS takes "ZM" as well as "MZ".
  bool signed_mz = stub.size() >= kMzHeaderBytes &&
                   ((stub[0] == 'M' && stub[1] == 'Z') || (stub[0] == 'Z' && stub[1] == 'M'));
  if (!signed_mz) throw PayloadError("no MZ header: not a DOS executable");
  uint16_t last_page_bytes = Word(stub, 2);
  uint16_t pages = Word(stub, 4);
  uint16_t header_paras = Word(stub, 8);
  if (pages == 0 || last_page_bytes >= kPageBytes) {
    throw PayloadError("MZ header with an impossible size (" + std::to_string(pages) + " pages, " +
                       std::to_string(last_page_bytes) + " bytes in the last)");
  }
  size_t size =
      last_page_bytes == 0 ? pages * kPageBytes : (pages - 1) * kPageBytes + last_page_bytes;
  if (header_paras * size_t{16} < kMzHeaderBytes || header_paras * size_t{16} > size) {
    throw PayloadError("MZ header whose header size (" + std::to_string(header_paras) +
                       " paragraphs) does not fit its image");
  }
  return size;
}

void CheckStubImage(const std::vector<uint8_t>& stub) {
  size_t stated = StatedImageSize(stub);
  if (stated != stub.size()) {
    throw PayloadError("the MZ header states " + std::to_string(stated) +
                       " bytes but the file holds " + std::to_string(stub.size()) +
                       "; a stub must be exactly its image (is a payload already behind it?)");
  }
}

int NamedStubVersion(const std::vector<uint8_t>& stub) {
  bool v110 = Holds(stub, "Ver 1.10"), v130 = Holds(stub, "Ver 1.30");
  if (v110 == v130) return 0;
  return v110 ? kVersion110 : kVersion130;
}

std::vector<uint8_t> BuildDocument(const std::vector<uint8_t>& stub,
                                   const std::vector<uint8_t>& payload) {
  CheckStubImage(stub);
  std::vector<uint8_t> document(stub);
  document.insert(document.end(), payload.begin(), payload.end());
  return document;
}

}  // namespace payload
