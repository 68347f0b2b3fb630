// document_file.cpp — what docshot reads from a document executable itself:
// the size its MZ header states (where the payload starts) and the version
// the stub's own help title gives. Host side only.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "docshot/docshot.h"

namespace docshot {

namespace {

constexpr size_t kHeaderFields = 6;  // signature, last page bytes, pages
constexpr uint32_t kPageBytes = 512;

uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
  return (uint16_t)(b[at] | b[at + 1] << 8);
}

// Whole pages, the last one holding `last` bytes unless that is 0.
uint32_t StatedSize(uint16_t last, uint16_t pages) {
  if (pages == 0) return 0;
  return (uint32_t)pages * kPageBytes - (last ? kPageBytes - (last % kPageBytes) : 0);
}

bool Holds(const std::vector<uint8_t>& bytes, size_t end, const char* text) {
  auto stop = bytes.begin() + (ptrdiff_t)std::min(end, bytes.size());
  return std::search(bytes.begin(), stop, text, text + std::strlen(text)) != stop;
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ShotError(path + ": cannot open the file");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) throw ShotError(path + ": cannot read the file");
  return bytes;
}

DocumentFacts ReadDocumentFacts(const std::vector<uint8_t>& bytes, const std::string& name) {
  if (bytes.size() < kHeaderFields || bytes[0] != 'M' || bytes[1] != 'Z')
    throw ShotError(name + ": not a document executable (no MZ header)");
  DocumentFacts facts;
  facts.payload_offset = StatedSize(Word(bytes, 2), Word(bytes, 4));
  if (facts.payload_offset > bytes.size())
    throw ShotError(name + ": not a document executable (its header states " +
                    std::to_string(facts.payload_offset) + " bytes, the file has " +
                    std::to_string(bytes.size()) + ")");
  if (Holds(bytes, facts.payload_offset, "Ver 1.10"))
    facts.version = 110;
  else if (Holds(bytes, facts.payload_offset, "Ver 1.30"))
    facts.version = 130;
  return facts;
}

int ChooseVersion(const Options& options, const DocumentFacts& facts) {
  if (options.version) return options.version;
  if (facts.version) return facts.version;
  throw ShotError(options.input +
                  ": not a document executable (its stub names no version; "
                  "give --version 110 or 130)");
}

}  // namespace docshot
