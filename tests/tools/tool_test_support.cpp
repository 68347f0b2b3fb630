// tool_test_support.cpp — scratch folders, fake stubs, document reading.
#include "tool_test_support.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tooltest {

std::string Recode(const std::string& utf8, const char* to) {
  iconv_t cd = iconv_open(to, "UTF-8");
  // Four output bytes for each input byte. iconv moves `o` on and lowers `out_left`, so the
  // difference at the end is the length written.
  std::string out(utf8.size() * 4, '\0');
  // iconv's signature wants a non-const input pointer, though it only reads the text.
  char* in = const_cast<char*>(utf8.data());
  char* o = out.data();
  size_t in_left = utf8.size(), out_left = out.size();
  // -1 stands for a character `to` lacks, malformed input or a full output buffer; EXPECT rather
  // than ASSERT lets iconv_close still run.
  EXPECT_NE(iconv(cd, &in, &in_left, &o, &out_left), static_cast<size_t>(-1)) << to;
  iconv_close(cd);
  out.resize(out.size() - out_left);
  return out;
}


ScratchDir::ScratchDir() {
  char pattern[] = "/tmp/tool_tests.XXXXXX";
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// The contents go first, since rmdir removes only an empty folder. unlink fails on a folder, and
// that name is then given to rmdir.
ScratchDir::~ScratchDir() {
  for (const std::string& name : List()) {
    if (unlink(Path(name).c_str()) != 0) rmdir(Path(name).c_str());
  }
  rmdir(path_.c_str());
}

// Hidden names are listed too. A folder that cannot be opened gives an empty list, and the sort is
// needed because readdir promises no order.
std::vector<std::string> ScratchDir::List() const {
  std::vector<std::string> names;
  DIR* dir = opendir(path_.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// Replaces a file that is already there.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& path, const std::string& text) { WriteBytes(path, Bytes(text)); }

// A file that cannot be opened reads as empty, just like one of no bytes.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// lstat does not follow links, so a dangling symbolic link counts as existing.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::vector<uint8_t> FakeStub(size_t size) {
  std::vector<uint8_t> stub(size, 0x90);
  // MZ states the size as 512-byte pages, rounded up, and the bytes used in the last one. A size
  // of 1000 gives 2 pages and 488 bytes; 1024 gives 2 and 0, where 0 means a full last page.
  size_t pages = (size + 511) / 512;
  size_t last = size % 512;
  stub[0] = 'M';
  stub[1] = 'Z';
  stub[2] = static_cast<uint8_t>(last);
  stub[3] = static_cast<uint8_t>(last >> 8);
  stub[4] = static_cast<uint8_t>(pages);
  stub[5] = static_cast<uint8_t>(pages >> 8);
  stub[6] = stub[7] = 0;  // no relocations
  // A paragraph is 16 bytes, so the header ends just after 0x1F, the last byte set below.
  stub[8] = 2;  // header of 2 paragraphs
  stub[9] = 0;
  stub[10] = stub[11] = 0;                                // no memory beyond the image
  stub[0x1A] = static_cast<uint8_t>(size);                // the payload's offset, as the
  stub[0x1B] = static_cast<uint8_t>(size >> 8);           // link script records it
  stub[0x1C] = stub[0x1D] = stub[0x1E] = stub[0x1F] = 0;  // no saved settings
  return stub;
}

// Walks one iterator through stub, font, count, glyphs and text, so the order of the steps is the
// document's layout. The document must be long enough for all the glyphs it counts.
DocumentParts SplitDocument(const std::vector<uint8_t>& document, size_t stub_size) {
  DocumentParts parts;
  auto at = document.begin();
  parts.stub.assign(at, at + static_cast<long>(stub_size));
  at += static_cast<long>(stub_size);
  std::copy_n(at, payload::kFontBytes, parts.font.cells.begin());
  at += payload::kFontBytes;
  // Low byte first: 02 01 is 2 + 256 = 258 glyphs.
  parts.count = static_cast<uint16_t>(at[0] | (at[1] << 8));
  at += payload::kCountBytes;
  for (int i = 0; i < parts.count; ++i) {
    payload::Glyph glyph;
    std::copy_n(at, payload::kGlyphBytes, glyph.rows.begin());
    parts.glyphs.push_back(glyph);
    at += payload::kGlyphBytes;
  }
  // Whatever follows the glyphs is kept as it stands, a terminator included.
  parts.text.assign(at, document.end());
  return parts;
}

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace tooltest
