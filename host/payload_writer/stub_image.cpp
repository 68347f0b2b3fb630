// stub_image.cpp — checks a viewer stub's MZ header (through docfile, the
// reader of document executables) and joins stub and payload into a
// document executable. The stubs find their payload at their own image size,
// so the stub must end exactly where its header says.
#include <string>

#include "docfile/docfile.h"
#include "payload_writer/payload_writer.h"

namespace payload {

size_t StatedImageSize(const std::vector<uint8_t>& stub) {
  try {
    return docfile::ReadImage(stub).bytes;
  } catch (const docfile::DocumentError& e) {
    throw PayloadError(e.what());
  }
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
  try {
    return docfile::ReadImage(stub).version;
  } catch (const docfile::DocumentError&) {
    return 0;
  }
}

std::vector<uint8_t> BuildDocument(const std::vector<uint8_t>& stub,
                                   const std::vector<uint8_t>& payload) {
  CheckStubImage(stub);
  std::vector<uint8_t> document(stub);
  document.insert(document.end(), payload.begin(), payload.end());
  return document;
}

}  // namespace payload
