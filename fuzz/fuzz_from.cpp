// fuzz_from.cpp — libFuzzer target for makedoc --from, the whole program:
// the document of the input (document_input.h; the first byte's bit 0
// chooses a 1.10 document, bit 1 the 1.10 target, bits 2-3 --memory)
// converted behind the stand-in stub of the target version, to standard
// output. It is refused with makedoc's own error, never a usage error; or
// the new document holds the source's font, glyphs and lines, in the
// target's line ends.
#include <stdint.h>

#include <sstream>
#include <string>
#include <vector>

#include "docfile/docfile.h"
#include "document_input.h"
#include "host_support.h"
#include "makedoc/makedoc.h"

namespace {

const char* const kMemory[] = {"600", "64", "1024", "256"};

void Check(bool ok, const char* what) {
  if (!ok) fuzz::HostFail("from", what);
}

const std::string& StubFile(int version) {
  static std::string paths[2];
  std::string& path = paths[version == 110 ? 0 : 1];
  if (path.empty()) {
    path = fuzz::HostPath("stub" + std::to_string(version) + ".exe");
    fuzz::WriteHostFile(path, fuzz::StandInStub(version, fuzz::Settings{}));
  }
  return path;
}

// The source's lines, the bytes behind its last line end as one more.
std::vector<std::string> LinesOf(const docfile::Document& d) {
  docfile::Lines split = docfile::SplitLines(d);
  if (!split.trailing.empty()) split.lines.push_back(split.trailing);
  return split.lines;
}

void CheckCopy(const docfile::Document& src, const std::string& made, int target) {
  docfile::Document out = docfile::ReadDocument(std::vector<uint8_t>(made.begin(), made.end()));
  Check(out.version == target, "the new document is of another version");
  Check(out.glyphs_read == src.glyphs_read && out.glyph_bytes == src.glyphs_read * kGlyphBytes,
        "the glyphs changed in number");
  for (int c = 0; c < 256; ++c)
    Check(out.CellBitmap((uint8_t)c) == src.CellBitmap((uint8_t)c), "a cell changed");
  for (size_t g = 0; g < src.glyphs_read; ++g)
    Check(out.GlyphBitmap(g) == src.GlyphBitmap(g), "a glyph changed");
  Check(docfile::SplitLines(out).lines == LinesOf(src), "the lines changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ForgetLineChars();
  fuzz::Reader in(data, size);
  const uint8_t mode = in.Byte();
  const int source = (mode & 1) ? 110 : 130, target = (mode & 2) ? 110 : 130;
  std::vector<uint8_t> bytes = fuzz::DocumentFromInput(in, fuzz::Settings{}, source);
  const std::string path = fuzz::HostPath("SOURCE.EXE");
  fuzz::WriteHostFile(path, bytes);
  std::ostringstream out, err;
  std::istringstream none;
  int code = makedoc::RunMakedoc({"--from", path, "--stub", std::to_string(target), "--stub-file",
                                  StubFile(target), "--memory", kMemory[(mode >> 2) & 3], "-o", "-"},
                                 out, err, none);
  Check(code == makedoc::kExitOk || code == makedoc::kExitFailed, "a usage error");
  if (code != makedoc::kExitOk) return 0;
  CheckCopy(docfile::ReadDocument(bytes), out.str(), target);
  return 0;
}
