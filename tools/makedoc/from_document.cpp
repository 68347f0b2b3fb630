// from_document.cpp — makedoc --from: an existing document executable, of
// either version and behind our stub or another one, read back by docfile
// and written behind the chosen stub. The font and glyphs go over as they
// are; the lines get the target version's line ends and are checked against
// its limits as a text conversion would be; the saved colours and the
// Hercules shift go over when source and target are both 1.30.
#include <algorithm>

#include "docfile/docfile.h"
#include "makedoc/diagnostics.h"
#include "makedoc/file_access.h"
#include "makedoc/makedoc.h"
#include "payload_writer/payload_writer.h"

namespace makedoc {
namespace {

std::string VersionText(int version) { return version == 110 ? "1.10" : "1.30"; }

docfile::Document ReadSource(const std::string& path, std::ostream& err) {
  std::vector<uint8_t> bytes;
  try {
    bytes = docfile::ReadFileBytes(path);  // its message names the file
  } catch (const docfile::DocumentError& e) {
    throw ToolError("", e.what());
  }
  try {
    docfile::Document doc = docfile::ReadDocument(std::move(bytes));
    for (const std::string& p : doc.problems) Warn(err, path, p);
    return doc;
  } catch (const docfile::DocumentError& e) {
    throw ToolError(path, e.what());
  }
}

// The lines of the source; a byte the target takes as a line end is an
// error, since it would cut the line or hide the rest of it.
std::vector<std::string> SourceLines(const docfile::Document& doc, int target,
                                     const std::string& file, std::ostream& err) {
  docfile::Lines split = docfile::SplitLines(doc);
  std::vector<std::string> lines = split.lines;
  if (!split.trailing.empty()) {
    Warn(err, file, "the " + std::to_string(split.trailing.size()) +
                        " bytes behind the last line end become one more line");
    lines.push_back(split.trailing);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t at = target == 110 ? lines[i].find_first_of("\r\n") : lines[i].find('\0');
    if (at == std::string::npos) continue;
    throw ToolError(Where(file, {(int)i + 1, (int)at + 1}),
                    "the line holds byte " + std::to_string((uint8_t)lines[i][at]) +
                        ", which the " + VersionText(target) +
                        " viewer takes as a line end; the line cannot be converted");
  }
  return lines;
}

void CheckLimits(int target, const std::vector<std::string>& lines, size_t text_bytes,
                 const std::string& file, std::ostream& err) {
  if (target == 110 && text_bytes > payload::kMaxText110Bytes) {
    size_t used = 0, i = 0;
    while (i < lines.size() && used + lines[i].size() + 1 <= payload::kMaxText110Bytes)
      used += lines[i++].size() + 2;
    throw ToolError(Where(file, {(int)i + 1, 0}),
                    "the 1.10 text would be " + std::to_string(text_bytes) +
                        " bytes; it must stay below 65536, and this line crosses that limit");
  }
  size_t shown = (size_t)payload::MaxLines(target);
  if (lines.size() > shown)
    Warn(err, file, "the " + VersionText(target) + " viewer shows " + std::to_string(shown) +
                        " lines; lines " + std::to_string(shown + 1) + " to " +
                        std::to_string(lines.size()) + " are not shown");
}

// The source's saved settings into the new stub, where both keep them.
void KeepSettings(const docfile::Document& src, int target, std::vector<uint8_t>* stub) {
  docfile::Settings s = src.SavedSettings();
  if (src.version != 130 || target != 130 || !s.present) return;
  docfile::Image im = docfile::ReadImage(*stub);
  if (!im.sync_setting_at || !im.colour_setting_at || im.colour_setting_at + 1 >= stub->size() ||
      im.sync_setting_at >= stub->size())
    return;
  (*stub)[im.sync_setting_at] = s.sync;
  (*stub)[im.colour_setting_at] = s.background;
  (*stub)[im.colour_setting_at + 1] = s.text;
}

std::vector<uint8_t> PayloadOf(const docfile::Document& src, const std::vector<uint8_t>& text) {
  payload::Font font;
  std::copy_n(src.bytes.begin() + (long)src.FontAt(), payload::kFontBytes, font.cells.begin());
  std::vector<payload::Glyph> glyphs(src.glyphs_read);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    docfile::Glyph g = src.GlyphOf(i);
    std::copy(g.begin(), g.end(), glyphs[i].rows.begin());
  }
  return payload::BuildPayload(font, glyphs, text);
}

}  // namespace

void ConvertFromDocument(const Options& o, std::ostream& err) {
  std::string stub_path = FindStub(o.version, o.stub_file);
  CheckOutput(o, stub_path);
  std::vector<uint8_t> stub = ReadStub(stub_path, o.version);
  docfile::Document src = ReadSource(o.from, err);
  std::vector<std::string> lines = SourceLines(src, o.version, o.from, err);
  std::vector<uint8_t> text = payload::EncodeText(o.version, lines);
  CheckLimits(o.version, lines, text.size(), o.from, err);
  KeepSettings(src, o.version, &stub);
  std::vector<uint8_t> executable = payload::BuildDocument(stub, PayloadOf(src, text));
  std::string error;
  if (!payload::WriteFileAtomically(o.output, executable, &error)) throw ToolError("", error);
}

}  // namespace makedoc
