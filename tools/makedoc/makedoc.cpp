// makedoc.cpp — the conversion, stage by stage: read and decode the text,
// deal with its control characters, lay out its lines, check the viewer's
// limits (cutting volumes with --split), code the characters, draw the
// bitmaps, and write stub and payload as one executable per volume.
#include "makedoc/makedoc.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "cli/cli.h"
#include "files/files.h"
#include "glyphs/cell_font.h"
#include "glyphs/font_choice.h"
#include "makedoc/cell_builder.h"
#include "makedoc/chapters.h"
#include "makedoc/char_coding.h"
#include "makedoc/controls.h"
#include "makedoc/diagnostics.h"
#include "makedoc/encoding_guess.h"
#include "makedoc/file_access.h"
#include "makedoc/line_layout.h"
#include "makedoc/look_alikes.h"
#include "makedoc/settings_preset.h"
#include "makedoc/text_decoder.h"
#include "makedoc/volume_menu.h"
#include "makedoc/volumes.h"
#include "payload_writer/payload_writer.h"
#include "recovery/reference_cache.h"
#include "unicode/utf8.h"

namespace makedoc {
namespace {

// Runs the program from the argument list to the written executables. RunMakedoc parses the
// arguments and turns exceptions into exit codes; ConvertDocument runs the stages, each fed by the
// one before: stub, presets, laid-out lines, volume plan, then coded text and bitmaps for each
// volume. Warnings gather in a Report on the way and are flushed at the end, after a failure too.
// The finished files stay in memory until the last volume is built, so an error in a late volume
// comes before WriteAll has written the first.
constexpr int kMaxWideLineWarnings = 10;

using files::IsStream;

// Whatever makedoc reads must survive it: the output may be none of them.
void CheckOutputIsNoInput(const Options& o, const std::string& stub) {
  if (IsStream(o.output)) return;
  std::vector<const std::string*> inputs = {&o.input, &o.from, &stub, &o.cjk_font, &o.narrow_font};
  for (const std::string& more : o.more_from) inputs.push_back(&more);
  for (const std::string* in : inputs) {
    if (!IsStream(*in) && IsSameFile(o.output, *in)) {
      throw ToolError(o.output,
                      "is the same file as the input " + *in + "; refusing to overwrite it");
    }
  }
}

// The input, a regular file through a mapping that the decoder gives back
// as it goes, so that its bytes and its decoded lines are never held at once.
std::unique_ptr<files::MappedInput> ReadInput(const Options& o, std::istream& in) {
  try {
    return std::make_unique<files::MappedInput>(o.input, in);
  } catch (const cli::Error& e) {
    throw ToolError(e.Location(), e.what());
  }
}

std::string InputName(const Options& o) { return IsStream(o.input) ? "<stdin>" : o.input; }

// The text as the document will hold it, and a hint for the drawing stage
// when it holds private-use characters (most often an encoding mistaken).
struct SourceText {
  std::vector<DocumentLine> lines;
  std::string private_use_hint;
};

void NoteEndOfFileMark(const DecodedText& text, const std::string& file, Report* report) {
  if (text.end_mark.line == 0 || text.bytes_after_mark == 0) return;
  size_t n = text.bytes_after_mark;
  report->Note(file, text.end_mark,
               "the text ends at this DOS end-of-file mark (Ctrl-Z), as DOS reads it; the " +
                   std::to_string(n) + (n == 1 ? " byte" : " bytes") + " after it" +
                   (text.padding_after_mark ? " (padding)" : "") + (n == 1 ? " was" : " were") +
                   " left out");
}

bool HoldsPrivateUse(const std::vector<DocumentLine>& lines) {
  return std::any_of(lines.begin(), lines.end(), [](const DocumentLine& line) {
    if (!line.chars.MayHoldBoxOrPrivateUse()) return false;
    return line.chars.WithChars([](const auto* p, size_t n) {
      return std::any_of(p, p + n, [](char32_t c) { return IsPrivateUse(c); });
    });
  });
}

// A file cut short while it was read reads as zeros past its new end: the
// text is refused, whatever those zeros made of it or of the messages.
void CheckWhole(const files::MappedInput& file) {
  try {
    file.CheckWhole();
  } catch (const cli::Error& e) {
    throw ToolError(e.Location(), e.what());
  }
}

// Takes the input and lets go of it once the text is decoded.
SourceText ReadTextLines(const Options& o, std::unique_ptr<files::MappedInput> file,
                         const std::string& encoding, const CharWidths& widths, Report* report) {
  std::string name = InputName(o);
  ByteView bytes(file->Data(), file->Size());
  SourceText text;
  DecodedText decoded;
  try {
    decoded = DecodeText(bytes, encoding, name, [&file](size_t done) { file->Release(done); });
    NoteEndOfFileMark(decoded, name, report);
    if (decoded.lines.empty())
      throw ToolError(name, "the file is empty; a document needs at least one line");
    HandleControls(&decoded.lines, o.strip_controls, name);
    if (HoldsPrivateUse(decoded.lines)) text.private_use_hint = PrivateUseHint(bytes, encoding);
  } catch (const ToolError&) {
    CheckWhole(*file);
    throw;
  }
  CheckWhole(*file);
  file.reset();
  text.lines = LayOutDecodedLines(std::move(decoded.lines), o.wrap, widths);
  return text;
}

bool IsBoxDrawing(char32_t c) { return c >= 0x2500 && c <= 0x257F; }

bool HoldsBoxDrawing(const DocumentLine& line) {
  if (!line.chars.MayHoldBoxOrPrivateUse()) return false;
  return line.chars.WithChars([](const auto* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (IsBoxDrawing(p[i])) return true;
    return false;
  });
}

// A table's rule: nothing but box drawing (three or more) and blanks.
bool IsRule(const DocumentLine& line) {
  size_t box = 0;
  for (char32_t c : line.chars) {
    if (c == ' ' || c == '\t') continue;
    if (!IsBoxDrawing(c)) return false;
    ++box;
  }
  return box >= 3;
}

// Whether the lines [first, end) all end in the same column: a table drawn
// for one-column box lines, as a UTF-8 terminal shows it.
bool LinesUp(const std::vector<DocumentLine>& lines, size_t first, size_t end,
             const CharWidths& widths) {
  auto width = [&](size_t i) {
    const LineChars& chars = lines[i].chars;
    size_t end = chars.size();
    while (end > 0 && (chars[end - 1] == ' ' || chars[end - 1] == '\t')) --end;
    int column = 0;
    for (size_t k = 0; k < end; ++k) column = NextColumn(column, chars[k], widths);
    return column;
  };
  for (size_t i = first + 1; i < end; ++i)
    if (width(i) != width(first)) return false;
  return true;
}

// A table converted from GBK or Big5 to UTF-8 draws its box lines one
// column wide next to two-column characters: nothing is refused, the layout
// just falls apart. Warned of where a line mixes the two in a table (a run
// of lines with box drawing, one of them a rule), unless it lines up as it is. Curly quotes are
// Ambiguous too but in nearly every line of Chinese prose, so only box
// drawing counts.
void WarnAmbiguousTables(const std::vector<DocumentLine>& lines, const CharWidths& widths,
                         const std::string& file, Report* report) {
  if (widths.BySourceBytes() || widths.IsWide(0x2500)) return;
  NoteFlood flood(file, false,
                  " more lines mix one-column box drawing with double-width characters "
                  "(--ambiguous wide)");
  for (size_t first = 0; first < lines.size(); ++first) {
    if (!HoldsBoxDrawing(lines[first])) continue;
    size_t end = first;
    while (end < lines.size() && HoldsBoxDrawing(lines[end])) ++end;
    bool table = std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(first),
                             lines.begin() + static_cast<std::ptrdiff_t>(end), IsRule);
    bool aligned = !table || LinesUp(lines, first, end, widths);
    for (size_t i = first; i < end && !aligned; ++i) {
      const LineChars& chars = lines[i].chars;
      bool wide = std::any_of(chars.begin(), chars.end(),
                              [&widths](char32_t c) { return c != '\t' && widths.IsWide(c); });
      if (!wide) continue;
      int column =
          static_cast<int>(std::find_if(chars.begin(), chars.end(), IsBoxDrawing) - chars.begin());
      flood.Add({lines[i].source_line, lines[i].source_column + column},
                "box drawing takes one column here and the characters beside it two, so the "
                "table does not line up; a text converted from GBK or Big5 needs --ambiguous wide");
    }
    first = end - 1;
  }
  flood.Finish(report);
}

void WarnWideLines(const std::vector<DocumentLine>& lines, const CharWidths& widths,
                   const std::string& file, Report* report) {
  int wide = 0;
  TextPos rest;  // where the lines no longer told one by one begin
  for (const DocumentLine& line : lines) {
    // Ten characters, even tabs, cannot pass the screen's edge; forty
    // without a tab cannot either.
    if (line.chars.size() * kTabStop <= kScreenColumns) continue;
    if (!line.chars.MayHoldControls() && line.chars.size() * 2 <= kScreenColumns) continue;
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
  // The rows beyond the cell, not the font's height: with 2 here the message gives a span of
  // kCellRows + 2.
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
    // Rethrown as a ToolError so that the message names the stub's path.
    throw ToolError(path, std::string("not a usable stub: ") + e.what());
  }
  int named = payload::NamedStubVersion(stub);
  // A stub for which NamedStubVersion gives 0 is accepted for either version; only a named version
  // that differs is refused.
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
  // Kept beside the fonts because BitmapSources takes the paths for each volume, while they are
  // looked up only when a font is first opened.
  std::string narrow_path, wide_path;
};

// The fonts the options choose.
glyphs::FontChoice FontChoiceOf(const Options& o) {
  return glyphs::FontChoice{o.cjk_font, o.cjk_size, o.narrow_font, o.narrow_size};
}

void OpenFonts(const Options& o, bool wide, Fonts* fonts, Report* report) {
  fonts->narrow_path = glyphs::NarrowFontPath(FontChoiceOf(o));
  fonts->narrow = glyphs::OpenNarrowFont(fonts->narrow_path, FontChoiceOf(o));
  WarnCutRows(*fonts->narrow, report);
  // A text without double-width characters needs no CJK font at all.
  if (!wide) return;
  fonts->wide_path = glyphs::WideFontPath(FontChoiceOf(o));
  fonts->wide = glyphs::OpenWideFont(fonts->wide_path, FontChoiceOf(o));
  WarnCutRows(*fonts->wide, report);
}

// Every character of the whole text drawn once, before any volume is built:
// all that cannot be drawn are told in one run, not one volume's at a time.
DrawnChars DrawText(const Options& o, const SourceText& text, const NeededChars& chars,
                    Report* report) {
  Fonts fonts;
  OpenFonts(o, !chars.wide.empty(), &fonts, report);
  BitmapSources sources{fonts.narrow.get(), fonts.wide.get(),  o.missing,       InputName(o),
                        &fonts.fallback,    fonts.narrow_path, fonts.wide_path, o.cjk_size};
  DrawnChars drawn = DrawChars(chars, sources, report, text.private_use_hint);
  recovery::FontReferences references(FontChoiceOf(o), recovery::ReferenceCacheFolder());
  DrawPreferredLookAlikes(&references, *fonts.narrow, fonts.wide.get(), &drawn);
  IndexDrawnChars(&drawn);
  return drawn;
}

}  // namespace

// What is wrong with the output path is told before any work is done.
void CheckOutput(const Options& o, const std::string& stub, Report* report) {
  CheckOutputIsNoInput(o, stub);
  if (IsStream(o.output)) return;
  if (o.split) files::MakeFolderOf(o.output);  // the volumes' folder, as other tools make theirs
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

namespace {

// A volume without room for the look-alikes that tell its rarer characters
// from those doctext prefers: their text does not come back as it went in.
void WarnLookAlikesLeftOut(const std::vector<char32_t>& chars, const std::string& path,
                           Report* report) {
  if (chars.empty()) return;
  std::string named;
  for (size_t k = 0; k < chars.size() && k < 3; ++k)
    named += (k ? ", " : "") + unicode::DescribeChar(chars[k]);
  if (chars.size() > 3) named += " and " + std::to_string(chars.size() - 3) + " more";
  report->Warn(path, {},
               "no glyph, cell or memory is left to tell " + named +
                   " from the characters drawn alike that doctext prefers: it will give those");
}

void ConvertText(const Options& o, const SourceText& text, const CharWidths& widths,
                 const std::vector<uint8_t>& stub, const Streams& io, Report* report) {
  std::string name = InputName(o);
  const std::vector<DocumentLine>& lines = text.lines;
  if (!o.wrap) WarnWideLines(lines, widths, name, report);
  WarnAmbiguousTables(lines, widths, name, report);
  Limits limits = LimitsFor(o.version, stub, o.memory_kb);
  std::vector<uint8_t> menu_stub = MenuProgram(o, &limits);
  const bool menu = !menu_stub.empty();
  std::vector<bool> headings = o.split ? FindHeadings(lines, o.chapter) : std::vector<bool>{};
  NeededChars needed;
  std::vector<Volume> volumes =
      PlanVolumes(lines, limits, widths, o.split, name, headings, &needed);
  DrawnChars drawn = DrawText(o, text, needed, report);
  // The look-alikes a volume's rarer characters need come along only where
  // the volume has room for them: cut again, counting them.
  Companions companions = o.split ? CompanionsOf(drawn) : Companions{};
  if (!companions.empty())
    volumes = PlanVolumes(lines, limits, widths, true, name, headings, nullptr, &companions);
  std::vector<std::string> names =
      o.split ? VolumeNames(o.output, volumes.size()) : std::vector<std::string>{o.output};
  if (o.split && !IsDosName(names[0])) {
    report->Warn(names[0], {},
                 "DOS cannot hold the volumes' names (8 characters, a dot and 3 at "
                 "most); rename them before copying them to a PC");
  }
  // Every check is done by now: each volume goes to its temporary file as
  // soon as it is made, so that only one is held at a time; all are renamed
  // into place at the end (all volumes or none).
  files::FileBatch batch;
  CodedDocument coded;  // the last volume's, whose table the next one takes
  auto build = [&](const std::vector<uint8_t>& program, const DocumentLine* first,
                   const DocumentLine* end, const std::string& path) {
    coded = CodeDocument(first, end, o.version, name, widths, &coded);
    WarnLookAlikesLeftOut(AddPreferredLookAlikes(drawn, limits, &coded), path, report);
    OrderLookAlikes(drawn, &coded);
    Bitmaps bitmaps = BitmapsFor(coded, drawn);
    std::vector<uint8_t> file =
        payload::BuildDocument(program, bitmaps.font, bitmaps.glyphs, coded.text);
    if (IsStream(path)) {
      files::WriteStandardOutput(io.out, file.data(), file.size());
    } else {
      batch.Add(path, file.data(), file.size(), files::Mode::kExecutable);
    }
  };
  for (size_t k = 0; k < volumes.size(); ++k)
    build(stub, lines.data() + volumes[k].first, lines.data() + volumes[k].end, names[k]);
  if (menu) {
    if (!IsDosName(o.output)) {
      report->Warn(o.output, {},
                   "DOS cannot hold the menu's name (8 characters, a dot and 3 at most); "
                   "rename it before copying it to a PC, and the volumes' names follow it");
    }
    size_t cut_from = 0;
    std::vector<DocumentLine> entries =
        MenuEntries(lines, volumes, headings, widths, o.version, &cut_from);
    if (cut_from) report->Warn(o.output, {}, MenuCutShort(cut_from));
    build(menu_stub, entries.data(), entries.data() + entries.size(), o.output);
    names.insert(names.begin(), o.output);
  }
  batch.Commit();
  if (o.split) {
    for (const std::string& volume : names) io.out << volume << '\n';
  }
}

}  // namespace

void ConvertDocument(const Options& o, const Streams& io, Report* report) {
  if (!o.from.empty()) return ConvertFromDocument(o, io, report);
  std::string stub_path = FindStub(o.version, o.stub_file);
  CheckOutput(o, stub_path, report);
  std::vector<uint8_t> stub = ReadStub(stub_path, o.version);
  ApplyPresets(o, &stub);
  std::unique_ptr<files::MappedInput> file = ReadInput(o, io.in);
  std::string encoding = InputEncoding({file->Data(), file->Size()}, o.encoding);
  CharWidths widths(encoding, o.ambiguous);
  SourceText text = ReadTextLines(o, std::move(file), encoding, widths, report);
  ConvertText(o, text, widths, stub, io, report);
}

void ConvertDocument(const Options& o, std::ostream& err) {
  Report report;
  try {
    ConvertDocument(o, Streams{std::cin, std::cout, err}, &report);
  } catch (...) {
    // Flushed before the exception goes on, or the warnings gathered so far would be lost with
    // `report`.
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
