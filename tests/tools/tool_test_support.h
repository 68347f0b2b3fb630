// tool_test_support.h — small helpers for the tool tests: a scratch folder,
// a stand-in viewer stub, and a reader that takes a document apart again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "payload_writer/payload_writer.h"

namespace tooltest {

// A fresh folder under /tmp, removed with everything in it at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string Path(const std::string& name) const { return path_ + "/" + name; }
  std::vector<std::string> List() const;  // names in the folder, sorted

 private:
  std::string path_;
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadBytes(const std::string& path);
bool Exists(const std::string& path);

// `utf8` in the encoding `to` (an iconv name); a character it lacks fails the test.
std::string Recode(const std::string& utf8, const char* to);

// Bytes with a valid MZ header whose stated image size is `size` (at least
// 32): stands in for a viewer stub.
std::vector<uint8_t> FakeStub(size_t size);

// A document executable taken apart at the stub's size.
struct DocumentParts {
  std::vector<uint8_t> stub;
  payload::Font font;
  uint16_t count = 0;
  std::vector<payload::Glyph> glyphs;
  std::vector<uint8_t> text;
};
DocumentParts SplitDocument(const std::vector<uint8_t>& document, size_t stub_size);

std::vector<uint8_t> Bytes(const std::string& s);

}  // namespace tooltest
