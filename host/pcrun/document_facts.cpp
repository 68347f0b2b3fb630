// document_facts.cpp — what a run needs of a document executable, from
// docfile, the reader all tools share: where the payload starts and which
// version the stub is. Host side only.
#include "docfile/docfile.h"
#include "pcrun/pcrun.h"

namespace pcrun {

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  return docfile::ReadFileBytes(path);  // a DocumentError names the file
}

DocumentFacts ReadDocumentFacts(const std::vector<uint8_t>& bytes, const std::string& name) {
  docfile::Image image;
  try {
    image = docfile::ReadImage(bytes);
  } catch (const docfile::DocumentError& e) {
    throw ShotError(name + ": not a document executable (" + e.what() + ")");
  }
  if (image.bytes > bytes.size())
    throw ShotError(name + ": not a document executable (its header states " +
                    std::to_string(image.bytes) + " bytes, the file has " +
                    std::to_string(bytes.size()) + ")");
  return DocumentFacts{image.payload_at, image.version, image.menu};
}

}  // namespace pcrun
