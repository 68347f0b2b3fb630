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
#include "makedoc/settings_preset.h"
#include "makedoc/volumes.h"
#include "payload_writer/payload_writer.h"

namespace makedoc {
namespace {

docfile::Document ReadSource(const std::string& path, Report* report) {
  std::vector<uint8_t> bytes;
  try {
    bytes = docfile::ReadFileBytes(path);  // its message names the file
  } catch (const docfile::DocumentError& e) {
    throw ToolError("", e.what());
  }
  try {
    docfile::Document doc = docfile::ReadDocument(std::move(bytes));
    for (const std::string& p : doc.problems) report->Warn(path, {}, p);
    return doc;
  } catch (const docfile::DocumentError& e) {
    throw ToolError(path, e.what());
  }
}

// The lines of the source; a byte the target takes as a line end is an
// error, since it would cut the line or hide the rest of it.
std::vector<std::string> SourceLines(const docfile::Document& doc, int target,
                                     const std::string& file, Report* report) {
  docfile::Lines split = docfile::SplitLines(doc);
  std::vector<std::string> lines = split.lines;
  if (!split.trailing.empty()) {
    report->Warn(file, {}, "the " + std::to_string(split.trailing.size()) +
                               " bytes behind the last line end become one more line");
    lines.push_back(split.trailing);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t at = target == 110 ? lines[i].find_first_of("\r\n") : lines[i].find('\0');
    if (at == std::string::npos) continue;
    throw ToolError(Where(file, {(int)i + 1, (int)at + 1}),
                    "the line holds byte " + std::to_string((uint8_t)lines[i][at]) +
                        ", which the " + VersionName(target) +
                        " viewer takes as a line end; the line cannot be converted");
  }
  return lines;
}

// The limits a text conversion keeps to, for the lines as they are.
void CheckLimits(const Limits& l, const std::vector<std::string>& lines, size_t glyphs,
                 size_t text_bytes, const std::string& file) {
  std::string viewer = "the " + VersionName(l.version) + " viewer";
  if (lines.size() > l.max_lines)
    throw ToolError(Where(file, {(int)l.max_lines + 1, 0}),
                    viewer + " shows at most " + std::to_string(l.max_lines) +
                        " lines, and the document has " + std::to_string(lines.size()) +
                        "; nothing was written");
  if (text_bytes > l.max_text_bytes) {
    size_t used = 0, i = 0;
    while (i < lines.size() && used + lines[i].size() + 2 <= l.max_text_bytes)
      used += lines[i++].size() + (l.version == 110 ? 2 : 1);
    throw ToolError(Where(file, {(int)i + 1, 0}),
                    viewer + " holds at most " + std::to_string(l.max_text_bytes) +
                        " bytes of text, and the text goes past that here; nothing was written");
  }
  if (MemoryNeeded(l, glyphs, text_bytes) > l.budget_bytes)
    throw ToolError(file, "the document would need more than the " +
                              std::to_string(l.budget_bytes / 1024) +
                              " KB of conventional memory that --memory allows");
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
    docfile::Glyph g = src.GlyphBitmap(i);
    std::copy(g.begin(), g.end(), glyphs[i].rows.begin());
  }
  return payload::BuildPayload(font, glyphs, text);
}

}  // namespace

void ConvertFromDocument(const Options& o, const Streams& io, Report* report) {
  std::string stub_path = FindStub(o.version, o.stub_file);
  CheckOutput(o, stub_path, report);
  std::vector<uint8_t> stub = ReadStub(stub_path, o.version);
  docfile::Document src = ReadSource(o.from, report);
  std::vector<std::string> lines = SourceLines(src, o.version, o.from, report);
  std::vector<uint8_t> text = payload::EncodeText(o.version, lines);
  CheckLimits(LimitsFor(o.version, stub, o.memory_kb), lines, src.glyphs_read, text.size(),
              o.from);
  KeepSettings(src, o.version, &stub);
  ApplyPresets(o, &stub);
  WriteAll(o, {o.output}, {payload::BuildDocument(stub, PayloadOf(src, text))}, io.out);
}

}  // namespace makedoc
