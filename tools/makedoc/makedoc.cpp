// makedoc.cpp — the conversion, stage by stage: read and decode the text,
// lay out its lines, code its characters, check the viewer's limits, draw
// the bitmaps, and write stub and payload as one executable.
#include "makedoc/makedoc.h"

#include <memory>

#include "makedoc/cell_builder.h"
#include "makedoc/cell_font.h"
#include "makedoc/char_coding.h"
#include "makedoc/diagnostics.h"
#include "makedoc/document_fonts.h"
#include "makedoc/file_access.h"
#include "makedoc/line_layout.h"
#include "makedoc/text_decoder.h"
#include "payload_writer/payload_writer.h"

namespace makedoc {
namespace {

constexpr int kMaxWideLineWarnings = 10;

// Whatever makedoc reads must survive it: the output may be none of them.
void CheckOutputIsNoInput(const Options& o, const std::string& stub) {
  for (const std::string* in : {&o.input, &o.from, &stub, &o.cjk_font, &o.narrow_font}) {
    if (IsSameFile(o.output, *in)) {
      throw ToolError(o.output,
                      "is the same file as the input " + *in + "; refusing to overwrite it");
    }
  }
}

std::vector<DocumentLine> ReadDocument(const Options& o) {
  std::vector<std::u32string> input = DecodeLines(ReadFileBytes(o.input), o.encoding, o.input);
  if (input.empty())
    throw ToolError(o.input, "the file is empty; a document needs at least one line");
  return LayOutLines(input, o.wrap);
}

std::string VersionName(int version) { return version == payload::kVersion110 ? "1.10" : "1.30"; }

void WarnWideLines(const std::vector<DocumentLine>& lines, const std::string& file,
                   std::ostream& err) {
  int wide = 0;
  for (const DocumentLine& line : lines) {
    int width = LineWidth(line.chars);
    if (width <= kScreenColumns) continue;
    if (++wide <= kMaxWideLineWarnings) {
      Warn(err, Where(file, {line.source_line, 0}),
           "line is " + std::to_string(width) + " columns wide; the viewer shows the first " +
               std::to_string(kScreenColumns) + " (--wrap folds it)");
    }
  }
  if (wide > kMaxWideLineWarnings) {
    Warn(err, file,
         std::to_string(wide - kMaxWideLineWarnings) + " more lines are wider than " +
             std::to_string(kScreenColumns) + " columns");
  }
}

// 1.10 keeps its text in one block of a 16-bit size.
void CheckTextSize(int version, size_t text_bytes, const CodedDocument& coded,
                   const std::vector<DocumentLine>& lines, const std::string& file) {
  if (version != payload::kVersion110 || text_bytes <= payload::kMaxText110Bytes) return;
  size_t used = 0;
  size_t i = 0;
  while (i < coded.lines.size() && used + coded.lines[i].size() + 1 <= payload::kMaxText110Bytes) {
    used += coded.lines[i].size() + 2;  // CR LF
    ++i;
  }
  throw ToolError(Where(file, {lines[i].source_line, 0}),
                  "the 1.10 text would be " + std::to_string(text_bytes) +
                      " bytes; it must stay below 65536, and this line crosses that limit "
                      "(--stub 130 has no such limit)");
}

void WarnHiddenLines(int version, const std::vector<DocumentLine>& lines, const std::string& file,
                     std::ostream& err) {
  size_t shown = static_cast<size_t>(payload::MaxLines(version));
  if (lines.size() <= shown) return;
  const DocumentLine& first = lines[shown];
  std::string hidden = lines.size() == shown + 1
                           ? "document line " + std::to_string(shown + 1) + " is"
                           : "document lines " + std::to_string(shown + 1) + " to " +
                                 std::to_string(lines.size()) + " are";
  Warn(err, Where(file, {first.source_line, first.source_column}),
       "the " + VersionName(version) + " viewer shows " + std::to_string(shown) + " lines; " +
           hidden + " not shown");
}

void WarnCutRows(const CellFont& font, std::ostream& err) {
  int cut = font.CutRows();
  if (cut == 0) return;
  Warn(err, font.FontName(),
       "its glyphs span " + std::to_string(payload::kCellRows + cut) + " rows; the cell has " +
           std::to_string(payload::kCellRows) + ", so " + std::to_string(cut) +
           (cut == 1 ? " row is" : " rows are") + " cut");
}

std::vector<uint8_t> BuildPayloadBytes(const Options& o, const CodedDocument& coded,
                                       const std::vector<uint8_t>& text, std::ostream& err) {
  std::unique_ptr<CellFont> narrow = OpenNarrowFont(o);
  WarnCutRows(*narrow, err);
  // A text without double-width characters needs no CJK font at all.
  std::unique_ptr<CellFont> wide;
  if (!coded.glyph_chars.empty()) {
    wide = OpenWideFont(o);
    WarnCutRows(*wide, err);
  }
  BitmapSources sources{narrow.get(), wide.get(), o.missing, o.input};
  Bitmaps bitmaps = BuildBitmaps(coded, sources, err);
  return payload::BuildPayload(bitmaps.font, bitmaps.glyphs, text);
}

}  // namespace

// The two versions end lines differently: a text coded for one version
// behind the other's stub shows wrongly, and a 1.30 text behind the 1.10
// stub has no line end the viewer would stop at.
std::vector<uint8_t> ReadStub(const std::string& path, int version) {
  std::vector<uint8_t> stub = ReadFileBytes(path);
  try {
    payload::CheckStubImage(stub);
  } catch (const payload::PayloadError& e) {
    throw ToolError(path, std::string("not a usable stub: ") + e.what());
  }
  int named = payload::NamedStubVersion(stub);
  if (named != 0 && named != version) {
    throw ToolError(path, "is the stub of viewer " + VersionName(named) +
                              ", but the text would be coded for " + VersionName(version) +
                              (version == payload::kVersion130 ? " (the default)" : "") +
                              "; give --stub " + std::to_string(named));
  }
  return stub;
}

// What is wrong with the output path is told before any work is done.
void CheckOutput(const Options& o, const std::string& stub) {
  CheckOutputIsNoInput(o, stub);
  std::string error;
  if (!payload::CheckWritable(o.output, &error)) throw ToolError("", error);
}

void ConvertDocument(const Options& o, std::ostream& err) {
  if (!o.from.empty()) return ConvertFromDocument(o, err);
  std::string stub_path = FindStub(o.version, o.stub_file);
  CheckOutput(o, stub_path);
  std::vector<uint8_t> stub = ReadStub(stub_path, o.version);
  std::vector<DocumentLine> lines = ReadDocument(o);
  if (!o.wrap) WarnWideLines(lines, o.input, err);
  CodedDocument coded = CodeDocument(lines, o.version, o.input);
  std::vector<uint8_t> text = payload::EncodeText(o.version, coded.lines);
  CheckTextSize(o.version, text.size(), coded, lines, o.input);
  WarnHiddenLines(o.version, lines, o.input, err);
  std::vector<uint8_t> executable =
      payload::BuildDocument(stub, BuildPayloadBytes(o, coded, text, err));
  std::string error;
  if (!payload::WriteFileAtomically(o.output, executable, &error)) throw ToolError("", error);
}

int RunMakedoc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  try {
    options = ParseOptions(args);
  } catch (const UsageError& e) {
    err << "makedoc: " << e.what() << "\n(makedoc --help shows the options)\n";
    return kExitUsage;
  }
  if (options.show_help) {
    out << UsageText();
    return kExitOk;
  }
  if (options.show_version) {
    out << "makedoc " << kMakedocVersion << " (viewer versions 1.10 and 1.30)\n";
    return kExitOk;
  }
  try {
    ConvertDocument(options, err);
  } catch (const ToolError& e) {
    err << (e.Location().empty() ? "makedoc" : e.Location()) << ": error: " << e.what() << '\n';
    return kExitFailed;
  } catch (const std::exception& e) {  // PayloadError, or the system's own
    err << "makedoc: error: " << e.what() << '\n';
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace makedoc
