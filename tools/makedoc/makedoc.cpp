// makedoc.cpp — the conversion, stage by stage: read and decode the text,
// deal with its control characters, lay out its lines, check the viewer's
// limits (cutting volumes with --split), code the characters, draw the
// bitmaps, and write stub and payload as one executable per volume.
#include "makedoc/makedoc.h"

#include <cstdio>
#include <memory>

#include "cli/cli.h"
#include "files/files.h"
#include "glyphs/cell_font.h"
#include "glyphs/font_choice.h"
#include "makedoc/cell_builder.h"
#include "makedoc/char_coding.h"
#include "makedoc/controls.h"
#include "makedoc/diagnostics.h"
#include "makedoc/file_access.h"
#include "makedoc/line_layout.h"
#include "makedoc/look_alikes.h"
#include "makedoc/settings_preset.h"
#include "makedoc/text_decoder.h"
#include "makedoc/volumes.h"
#include "payload_writer/payload_writer.h"

namespace makedoc {
namespace {

constexpr int kMaxWideLineWarnings = 10;

using files::IsStream;

// Whatever makedoc reads must survive it: the output may be none of them.
void CheckOutputIsNoInput(const Options& o, const std::string& stub) {
  if (IsStream(o.output)) return;
  for (const std::string* in : {&o.input, &o.from, &stub, &o.cjk_font, &o.narrow_font}) {
    if (!IsStream(*in) && IsSameFile(o.output, *in)) {
      throw ToolError(o.output,
                      "is the same file as the input " + *in + "; refusing to overwrite it");
    }
  }
}

std::vector<uint8_t> ReadInput(const Options& o, std::istream& in) {
  try {
    return files::ReadInput(o.input, in);
  } catch (const cli::Error& e) {
    throw ToolError(e.Location(), e.what());
  }
}

std::string InputName(const Options& o) { return IsStream(o.input) ? "<stdin>" : o.input; }

std::vector<DocumentLine> ReadTextLines(const Options& o, const CharWidths& widths,
                                        std::istream& in) {
  std::string name = InputName(o);
  std::vector<std::u32string> input = DecodeLines(ReadInput(o, in), o.encoding, name);
  if (input.empty()) throw ToolError(name, "the file is empty; a document needs at least one line");
  HandleControls(&input, o.strip_controls, name);
  return LayOutLines(input, o.wrap, widths);
}

void WarnWideLines(const std::vector<DocumentLine>& lines, const CharWidths& widths,
                   const std::string& file, Report* report) {
  int wide = 0;
  TextPos rest;  // where the lines no longer told one by one begin
  for (const DocumentLine& line : lines) {
    int width = LineWidth(line.chars, widths);
    if (width <= kScreenColumns) continue;
    if (++wide == kMaxWideLineWarnings + 1) rest = {line.source_line, 0};
    if (wide <= kMaxWideLineWarnings) {
      report->Warn(file, {line.source_line, 0},
                   "line is " + std::to_string(width) +
                       " columns wide; the viewer shows the first " +
                       std::to_string(kScreenColumns) + " (--wrap breaks it)");
    }
  }
  if (wide > kMaxWideLineWarnings) {
    report->Warn(file, rest,
                 std::to_string(wide - kMaxWideLineWarnings) + " more lines are wider than " +
                     std::to_string(kScreenColumns) + " columns");
  }
}

void WarnCutRows(const CellFont& font, Report* report) {
  int cut = font.CutRows();
  if (cut == 0) return;
  report->Warn(font.FontName(), {},
               "its glyphs span " + std::to_string(payload::kCellRows + cut) +
                   " rows; the cell has " + std::to_string(payload::kCellRows) + ", so " +
                   std::to_string(cut) + (cut == 1 ? " row is" : " rows are") + " cut");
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

namespace {

// The fonts, opened once for every volume.
struct Fonts {
  std::unique_ptr<CellFont> narrow;
  std::unique_ptr<CellFont> wide;  // opened when a volume first needs it
  FallbackFonts fallback{true};
  std::string narrow_path, wide_path;
};

// The fonts the options choose.
glyphs::FontChoice FontChoiceOf(const Options& o) {
  return glyphs::FontChoice{o.cjk_font, o.cjk_size, o.narrow_font, o.narrow_size};
}

Bitmaps DrawBitmaps(const Options& o, const CodedDocument& coded, Fonts* fonts, Report* report) {
  if (!fonts->narrow) {
    fonts->narrow_path = glyphs::NarrowFontPath(FontChoiceOf(o));
    fonts->narrow = glyphs::OpenNarrowFont(fonts->narrow_path, FontChoiceOf(o));
    WarnCutRows(*fonts->narrow, report);
  }
  // A text without double-width characters needs no CJK font at all.
  if (!coded.glyph_chars.empty() && !fonts->wide) {
    fonts->wide_path = glyphs::WideFontPath(FontChoiceOf(o));
    fonts->wide = glyphs::OpenWideFont(fonts->wide_path, FontChoiceOf(o));
    WarnCutRows(*fonts->wide, report);
  }
  BitmapSources sources{fonts->narrow.get(), fonts->wide.get(),  o.missing,        InputName(o),
                        &fonts->fallback,    fonts->narrow_path, fonts->wide_path, o.cjk_size};
  return BuildBitmaps(coded, sources, report);
}

}  // namespace

// What is wrong with the output path is told before any work is done.
void CheckOutput(const Options& o, const std::string& stub, Report* report) {
  CheckOutputIsNoInput(o, stub);
  if (IsStream(o.output)) return;
  files::CheckWritable(o.output);
  if (!o.split && !IsDosName(o.output)) {
    report->Warn(o.output, {},
                 "DOS cannot hold this name (8 characters, a dot and 3 at most); "
                 "rename the file before copying it to a PC");
  }
}

void WriteAll(const Options& o, const std::vector<std::string>& names,
              const std::vector<std::vector<uint8_t>>& files, std::ostream& out) {
  if (IsStream(o.output)) return files::WriteStandardOutput(out, files[0].data(), files[0].size());
  for (size_t k = 0; k < files.size(); ++k) {
    try {
      files::ReplaceFile(names[k], files[k], files::Mode::kExecutable);
    } catch (const cli::Error&) {
      for (size_t j = 0; j < k; ++j) std::remove(names[j].c_str());  // all volumes or none
      throw;
    }
  }
  if (o.split) {
    for (const std::string& name : names) out << name << '\n';
  }
}


void ConvertDocument(const Options& o, const Streams& io, Report* report) {
  if (!o.from.empty()) return ConvertFromDocument(o, io, report);
  std::string stub_path = FindStub(o.version, o.stub_file);
  CheckOutput(o, stub_path, report);
  std::vector<uint8_t> stub = ReadStub(stub_path, o.version);
  ApplyPresets(o, &stub);
  CharWidths widths(o.encoding, o.ambiguous);
  std::vector<DocumentLine> lines = ReadTextLines(o, widths, io.in);
  std::string name = InputName(o);
  if (!o.wrap) WarnWideLines(lines, widths, name, report);
  Limits limits = LimitsFor(o.version, stub, o.memory_kb);
  std::vector<Volume> volumes = PlanVolumes(lines, limits, widths, o.split, name);
  std::vector<std::string> names =
      o.split ? VolumeNames(o.output, volumes.size()) : std::vector<std::string>{o.output};
  if (o.split && !IsDosName(names[0])) {
    report->Warn(names[0], {},
                 "DOS cannot hold the volumes' names (8 characters, a dot and 3 at "
                 "most); rename them before copying them to a PC");
  }
  Fonts fonts;
  std::vector<std::vector<uint8_t>> files;
  for (const Volume& v : volumes) {
    std::vector<DocumentLine> part(lines.begin() + static_cast<std::ptrdiff_t>(v.first),
                                   lines.begin() + static_cast<std::ptrdiff_t>(v.end));
    CodedDocument coded = CodeDocument(part, o.version, name, widths);
    Bitmaps bitmaps = DrawBitmaps(o, coded, &fonts, report);
    OrderLookAlikes(bitmaps, &coded);
    std::vector<uint8_t> text = payload::EncodeText(o.version, coded.lines);
    files.push_back(payload::BuildDocument(
        stub, payload::BuildPayload(bitmaps.font, bitmaps.glyphs, text)));
  }
  WriteAll(o, names, files, io.out);
}

void ConvertDocument(const Options& o, std::ostream& err) {
  Report report;
  try {
    ConvertDocument(o, Streams{std::cin, std::cout, err}, &report);
  } catch (...) {
    report.Flush(err);
    throw;
  }
  report.Flush(err);
}

int RunMakedoc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               std::istream& in) {
  return cli::Run("makedoc", err, [&] {
    Options options = ParseOptions(args);
    if (options.show_help) return out << UsageText(), kExitOk;
    if (options.show_version)
      return out << "makedoc " << kMakedocVersion << " (viewer versions 1.10 and 1.30)\n", kExitOk;
    Report report;
    try {
      ConvertDocument(options, Streams{in, out, err}, &report);
    } catch (const ToolError& e) {
      report.Fail(e);
      report.Flush(err);
      return kExitFailed;
    } catch (...) {  // PayloadError, or the system's own: told by cli::Run
      report.Flush(err);
      throw;
    }
    report.Flush(err);
    return kExitOk;
  });
}

}  // namespace makedoc
