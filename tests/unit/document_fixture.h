// document_fixture.h — builds document executables from the real DOS stub of
// the version under test and runs programs on them on the simulated PC.
// Host test support.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "payload/payload.h"
#include "payload_writer/payload_writer.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace testdoc {

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

inline const std::vector<uint8_t>& Stub() {
  static const std::vector<uint8_t> stub = ReadBytes(DOS_STUB_PATH);
  return stub;
}

// A font whose cell c holds c in every row, so a drawn cell tells its byte.
inline payload::Font NumberedFont() {
  payload::Font font;
  for (int c = 1; c < 256; ++c)
    for (int r = 0; r < payload::kCellRows; ++r) font.cells[c * payload::kCellRows + r] = (uint8_t)c;
  return font;
}

// A simulated PC with drive C: on a fresh folder and DOC.EXE as the program.
class DocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("viewdoc-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::create_directories(folder_);
    sim::Reset(sim::Machine::kVga);
    sim::MountDriveC(folder_.string());
    sim::Program().program_path = "C:\\DOC.EXE";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::filesystem::path DocPath() const { return folder_ / "DOC.EXE"; }

  // Writes DOC.EXE as the stub followed by `payload_bytes`.
  void WriteDocument(const std::vector<uint8_t>& payload_bytes) {
    std::vector<uint8_t> doc = Stub();
    doc.insert(doc.end(), payload_bytes.begin(), payload_bytes.end());
    WriteBytes(DocPath(), doc);
    ASSERT_TRUE(sim::LoadImageFacts(DocPath().string()));
  }

  void WriteLines(const std::vector<std::string>& lines,
                  const std::vector<payload::Glyph>& glyphs = {}) {
    WriteDocument(payload::BuildPayload(NumberedFont(), glyphs,
                                        payload::EncodeText(kVersion, lines)));
  }

  std::filesystem::path folder_;
  static inline int counter_ = 0;
};

// The bytes of line k as the index gives them, up to the version's line end.
inline std::string IndexedLine(uint16_t k) {
  std::string s;
  uint32_t at = Linear(LineIndex[k]);
  const uint8_t end = (kVersion == 110) ? '\r' : 0;
  for (uint8_t c; (c = sim::PeekByte(at)) != end && s.size() < 200; ++at) s.push_back((char)c);
  return s;
}

}  // namespace testdoc
