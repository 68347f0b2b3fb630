// from_document.cpp — makedoc --from: an existing document executable, of
// either version and behind our stub or another one, read back by docfile
// and written behind the chosen stub. The font and glyphs go over as they
// are; the lines get the target version's line ends and are checked against
// its limits as a text conversion would be; the saved colours and the
// Hercules shift go over when source and target are both 1.30.
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "docfile/docfile.h"
#include "glyphs/font_choice.h"
#include "makedoc/chapters.h"
#include "makedoc/diagnostics.h"
#include "makedoc/file_access.h"
#include "makedoc/joined_documents.h"
#include "makedoc/makedoc.h"
#include "makedoc/settings_preset.h"
#include "makedoc/volume_menu.h"
#include "makedoc/volumes.h"
#include "payload_writer/payload_writer.h"
#include "recovery/recover.h"
#include "recovery/reference_cache.h"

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

// The documents --from names, in order; a menu stands for its volumes
// (named from its own name as makedoc names them), which must be there.
std::vector<std::string> SourceFiles(const Options& o, Report* report) {
  std::vector<std::string> given = {o.from};
  given.insert(given.end(), o.more_from.begin(), o.more_from.end());
  std::vector<std::string> files;
  for (const std::string& path : given) {
    docfile::Document doc = ReadSource(path, report);
    if (!doc.image.menu) {
      files.push_back(path);
      continue;
    }
    std::vector<std::string> volumes = docfile::VolumesOfMenu(path, doc);
    if (volumes.empty())  // its text holds no line end, so no entry
      throw ToolError(path, "is the menu of a work's volumes, but lists none");
    for (const std::string& volume : volumes) {
      if (!std::filesystem::exists(volume))
        throw ToolError(path, "is the menu of " + std::to_string(volumes.size()) + " volumes, and " +
                                  volume + " is not there");
      files.push_back(volume);
    }
  }
  return files;
}

// The character the volume planner counts joined glyph 0 as, and glyph j
// as this plus j: clear of the bytes, which count as themselves.
constexpr char32_t kFirstPlannedGlyph = 0x20000;

// A volume holding one of the glyphs drawn alike holds the others too
// (PayloadOfLines), where it has room: the planner counts them.
Companions GlyphCompanions(const JoinedText& joined) {
  std::map<std::array<uint8_t, payload::kGlyphBytes>, std::vector<char32_t>> kinds;
  for (size_t j = 0; j < joined.glyphs.size(); ++j)
    kinds[joined.glyphs[j].rows].push_back(kFirstPlannedGlyph + (char32_t)j);
  Companions companions;
  for (const auto& [rows, kind] : kinds)
    for (size_t k = 0; k < kind.size() && kind.size() > 1; ++k) {
      std::vector<char32_t>& others = companions[kind[k]];
      for (char32_t other : kind)
        if (other != kind[k]) others.push_back(other);
    }
  return companions;
}

// A line of the joined text as the volume planner counts it: a glyph code
// one wide character of its own (from kFirstPlannedGlyph on, by its
// index), a byte one narrow character (its value).
std::vector<DocumentLine> PlannedLines(const JoinedText& joined) {
  std::vector<DocumentLine> planned;
  for (size_t k = 0; k < joined.lines.size(); ++k) {
    const std::string& line = joined.lines[k];
    DocumentLine p;
    std::u32string chars;
    for (size_t i = 0; i < line.size(); ++i) {
      uint8_t b = (uint8_t)line[i];
      if (IsLeadByte(b) && i + 1 < line.size()) {
        int index = (b - kFirstLeadByte) * kCodesPerLead + ((uint8_t)line[++i] - kFirstLeadByte);
        chars.push_back(kFirstPlannedGlyph + (char32_t)index);
      } else {
        chars.push_back(b);
      }
    }
    p.chars = chars;
    p.source_line = (int)k + 1;
    planned.push_back(std::move(p));
  }
  return planned;
}

glyphs::FontChoice ChoiceOf(const Options& o) {
  glyphs::FontChoice choice;
  choice.cjk_font = o.cjk_font;
  choice.narrow_font = o.narrow_font;
  choice.cjk_size = o.cjk_size;
  choice.narrow_size = o.narrow_size;
  return choice;
}

// The documents joined. Where one of them holds a bitmap more than once,
// which character each is comes from the tables of characters drawn alike
// that doctext reads them by (makedoc's fonts, or --cjk-font and
// --narrow-font); without the fonts, by their places in each document.
JoinedText Join(const Options& o, const std::vector<docfile::Document>& docs,
                const std::vector<std::vector<std::string>>& lines,
                const std::vector<std::string>& sources, recovery::FontReferences* fonts,
                Report* report) {
  if (!HoldsTies(docs, lines)) return JoinDocuments(docs, lines, sources, o.version);
  auto table = [report](const std::function<const recovery::LookAlikes&()>& get) {
    try {
      return &get();
    } catch (const ToolError& e) {
      report->Warn("", {}, std::string("characters drawn alike kept by their places: ") + e.what());
      return static_cast<const recovery::LookAlikes*>(nullptr);
    }
  };
  TieTables ties{table([fonts]() -> const recovery::LookAlikes& { return fonts->NarrowLookAlikes(); }),
                 table([fonts]() -> const recovery::LookAlikes& { return fonts->WideLookAlikes(); })};
  return JoinDocuments(docs, lines, sources, o.version, &ties);
}

// The chapter headings among the joined lines, found in the documents'
// text as doctext reads it back from their bitmaps (makedoc's fonts, or
// --cjk-font and --narrow-font): none when the fonts cannot be had or a
// document's lines and its text do not pair up.
std::vector<bool> HeadingsOf(const Options& o, const std::vector<docfile::Document>& docs,
                             const JoinedText& joined, recovery::FontReferences* fonts,
                             Report* report) {
  std::vector<DocumentLine> text;
  try {
    for (const docfile::Document& doc : docs) {
      recovery::Recovered read = recovery::RecoverText(doc, recovery::Recogniser{fonts, 0.6});
      if (!read.trailing.empty()) read.lines.push_back(read.trailing);
      for (std::u32string& line : read.lines) text.push_back({std::move(line), 0, 1, 0});
    }
  } catch (const ToolError& e) {
    report->Warn("", {}, std::string("no chapter headings looked for: ") + e.what());
    return {};
  }
  if (text.size() != joined.lines.size()) return {};
  return FindHeadings(text, o.chapter);
}

// Each volume's first chapter heading, else its first line that is not
// blank, behind its number: the menu's entries, in the joined coding; an
// entry ends before a glyph the menu's payload has no room for
// (`cut_from`, as MenuEntries).
std::vector<std::string> MenuLines(const JoinedText& joined, const std::vector<Volume>& volumes,
                                   const std::vector<bool>& headings, size_t* cut_from) {
  std::vector<std::string> entries;
  std::set<uint16_t> glyphs;  // the joined glyph codes the entries draw
  *cut_from = 0;
  for (size_t k = 0; k < volumes.size(); ++k) {
    std::string entry = chapters::MenuEntryLead(k + 1, volumes.size());
    size_t first = volumes[k].first;
    for (size_t i = first; i < volumes[k].end && i < headings.size(); ++i)
      if (headings[i]) {
        first = i;
        break;
      }
    for (size_t i = first; i < volumes[k].end; ++i) {
      const std::string& line = joined.lines[i];
      size_t from = line.find_first_not_of(" \t");
      if (from == std::string::npos) continue;
      for (size_t j = from; j < line.size(); ++j) {
        bool code = IsLeadByte((uint8_t)line[j]) && j + 1 < line.size();
        if (entry.size() + (code ? 2 : 1) > chapters::kMenuEntryColumns) break;
        uint16_t glyph = code ? (uint16_t)((uint8_t)line[j] << 8 | (uint8_t)line[j + 1]) : 0;
        if (code && !glyphs.count(glyph)) {
          if (glyphs.size() >= payload::kMaxGlyphs) {
            if (!*cut_from) *cut_from = k + 1;
            break;
          }
          glyphs.insert(glyph);
        }
        entry.push_back(line[j] == '\t' ? ' ' : line[j]);
        if (code) entry.push_back(line[++j]);
      }
      break;
    }
    entries.push_back(entry);
  }
  return entries;
}

// Several documents, or --split: joined in one coding, checked or cut into
// volumes as a text is (a chapter heading or a document's first line is
// where a cut is wanted), each volume holding only its own glyphs.
void ConvertJoined(const Options& o, const std::vector<std::string>& sources,
                   std::vector<uint8_t> stub, const Streams& io, Report* report) {
  std::vector<docfile::Document> docs;
  std::vector<std::vector<std::string>> lines;
  for (const std::string& path : sources) {
    docs.push_back(ReadSource(path, report));
    lines.push_back(SourceLines(docs.back(), o.version, path, report));
  }
  // Read by the join (the characters drawn alike) and by the chapter
  // headings (the text read back), each font opened once.
  recovery::FontReferences fonts(ChoiceOf(o), recovery::ReferenceCacheFolder());
  JoinedText joined = Join(o, docs, lines, sources, &fonts, report);
  Limits limits = LimitsFor(o.version, stub, o.memory_kb);
  std::vector<uint8_t> menu_stub = MenuProgram(o, &limits);
  const bool menu = !menu_stub.empty();
  std::vector<bool> headings =
      o.split ? HeadingsOf(o, docs, joined, &fonts, report) : std::vector<bool>{};
  std::vector<bool> cuts = headings;  // where a cut is wanted: a heading, or a document's start
  cuts.resize(joined.lines.size(), false);
  for (size_t at : joined.starts)
    if (at < cuts.size()) cuts[at] = true;
  CharWidths widths("UTF-8", AmbiguousWidth::kNarrow);
  Companions companions = o.split ? GlyphCompanions(joined) : Companions{};
  std::vector<Volume> volumes = PlanVolumes(PlannedLines(joined), limits, widths, o.split,
                                            sources[0], cuts, nullptr,
                                            companions.empty() ? nullptr : &companions);
  KeepSettings(docs[0], o.version, &stub);
  ApplyPresets(o, &stub);
  std::vector<std::vector<uint8_t>> files;
  for (const Volume& v : volumes) {
    std::vector<std::string> part(joined.lines.begin() + (long)v.first,
                                  joined.lines.begin() + (long)v.end);
    files.push_back(payload::BuildDocument(stub, PayloadOfLines(joined, part, limits)));
  }
  std::vector<std::string> names = o.split ? VolumeNames(o.output, volumes.size())
                                           : std::vector<std::string>{o.output};
  if (menu) {
    names.insert(names.begin(), o.output);
    size_t cut_from = 0;
    std::vector<std::string> entries = MenuLines(joined, volumes, headings, &cut_from);
    if (cut_from) report->Warn(o.output, {}, MenuCutShort(cut_from));
    files.insert(files.begin(),
                 payload::BuildDocument(menu_stub, PayloadOfLines(joined, entries, limits)));
  }
  WriteAll(o, names, files, io.out);
}

}  // namespace

void ConvertFromDocument(const Options& o, const Streams& io, Report* report) {
  std::string stub_path = FindStub(o.version, o.stub_file);
  CheckOutput(o, stub_path, report);
  std::vector<uint8_t> stub = ReadStub(stub_path, o.version);
  std::vector<std::string> sources = SourceFiles(o, report);
  if (sources.size() > 1 || o.split) return ConvertJoined(o, sources, stub, io, report);
  docfile::Document src = ReadSource(sources[0], report);
  std::vector<std::string> lines = SourceLines(src, o.version, sources[0], report);
  std::vector<uint8_t> text = payload::EncodeText(o.version, lines);
  CheckLimits(LimitsFor(o.version, stub, o.memory_kb), lines, src.glyphs_read, text.size(),
              sources[0]);
  KeepSettings(src, o.version, &stub);
  ApplyPresets(o, &stub);
  WriteAll(o, {o.output}, {payload::BuildDocument(stub, PayloadOf(src, text))}, io.out);
}

}  // namespace makedoc
