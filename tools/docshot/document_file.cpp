// document_file.cpp — what docshot needs of a document executable, from
// docfile, the reader all tools share: where the payload starts and which
// version the stub is. Host side only.
#include "docfile/docfile.h"
#include "docshot/docshot.h"

namespace docshot {

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  try {
    return docfile::ReadFileBytes(path);
  } catch (const docfile::DocumentError& e) {
    throw ShotError(e.what());
  }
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
  return DocumentFacts{image.bytes, image.version, image.menu};
}

int ChooseVersion(const Options& options, const DocumentFacts& facts) {
  if (options.version) return options.version;
  if (facts.version) return facts.version;
  throw ShotError(options.input +
                  ": not a document executable (its stub names no version; "
                  "give --version 110 or 130)");
}

}  // namespace docshot
