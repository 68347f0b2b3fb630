// site.cpp — the volumes of one work as one site: a folder per volume with
// its page, each linked to the previous and the next volume and to the
// index, which lists the volumes by their menu's entries (or, given the
// volumes alone, by their first lines); the browser module lies once at
// the top for all of them. Host side only.
#include <cctype>
#include <cstring>
#include <filesystem>

#include "chapters/chapters.h"
#include "docfile/docfile.h"
#include "docweb/docweb.h"
#include "files/files.h"
#include "unicode/utf8.h"

namespace docweb {

namespace fs = std::filesystem;

namespace {

struct Volume {
  PageDocument doc;
  TextMap text;
  std::string folder;              // below the site: the file's name without its extension
  std::string entry;               // what the index says of it
  std::vector<std::string> lines;  // its text, for the search from other volumes
};

std::string Stem(const std::string& name) { return fs::path(name).stem().string(); }

// One character of a line as the map gives it, and the columns it takes:
// a cell one, a glyph two.
struct Shown {
  std::string text;
  int columns;
};

// The line's characters, read as the version reads it; a tab as a blank
// unless `tabs`.
std::vector<Shown> LineChars(const std::string& line, const TextMap& text, int version,
                             bool tabs = false) {
  std::vector<Shown> out;
  for (size_t i = 0; i < line.size(); ++i) {
    uint8_t b = (uint8_t)line[i];
    bool code = IsLeadByte(b) && i + 1 < line.size() &&
                (version == 110 || IsLeadByte((uint8_t)line[i + 1]));
    if (!code) {
      out.push_back({b == '\t' && !tabs ? " " : text.cells[b], 1});
      continue;
    }
    size_t index =
        (size_t)((b - kFirstLeadByte) * kCodesPerLead + ((uint8_t)line[++i] - kFirstLeadByte));
    out.push_back({index < text.glyphs.size() ? text.glyphs[index] : "\xEF\xBF\xBD", 2});
  }
  return out;
}

// The line as the page's own search reads it: tabs kept, a character
// nothing is known of as U+FFFD.
std::string SearchText(const std::vector<Shown>& chars) {
  std::string out;
  for (const Shown& c : chars) out += c.text.empty() ? "\xEF\xBF\xBD" : c.text;
  return out;
}

std::string Joined(const std::vector<Shown>& chars, size_t from = 0,
                   size_t to = std::string::npos) {
  std::string out;
  for (size_t i = from; i < chars.size() && i < to; ++i) out += chars[i].text;
  return out;
}

bool IsBlank(const Shown& c) { return c.text == " " || c.text == "\xE3\x80\x80"; }  // or U+3000

// The menu's entry without its number: " 12  第十二回" → "第十二回".
std::string EntryText(const std::vector<Shown>& line) {
  size_t at = 0;
  while (at < line.size() && line[at].text == " ") ++at;
  while (at < line.size() && line[at].text.size() == 1 && std::isdigit((uint8_t)line[at].text[0]))
    ++at;
  while (at < line.size() && line[at].text == " ") ++at;
  return Joined(line, at);
}

// What the menu lists for a volume of `count`, from its lines: its
// first chapter heading, else its first line that is not blank, without
// blanks at either end, as much of it as fits the menu's row after the
// number (" 3  " right-aligned to the widest, the row's last column blank).
// A tab is a blank there.
std::string VolumeEntry(const std::vector<std::vector<Shown>>& lines, size_t count) {
  chapters::Finder headings("");
  const std::vector<Shown>* chosen = nullptr;
  for (const auto& line : lines)
    if (headings.IsHeading(unicode::DecodeUtf8(Joined(line)))) {
      chosen = &line;
      break;
    }
  size_t a = 0, b = 0;
  for (size_t k = 0; k < lines.size() && !chosen; ++k) {
    for (a = 0; a < lines[k].size() && IsBlank(lines[k][a]);) ++a;
    if (a < lines[k].size()) chosen = &lines[k];
  }
  if (!chosen) return "";
  for (a = 0; a < chosen->size() && IsBlank((*chosen)[a]);) ++a;
  for (b = chosen->size(); b > a && IsBlank((*chosen)[b - 1]);) --b;
  int column = (int)chapters::MenuEntryLead(count, count).size();
  size_t end = a;
  while (end < b && column + (*chosen)[end].columns <= chapters::kMenuEntryColumns)
    column += (*chosen)[end++].columns;
  return Joined(*chosen, a, end);
}

// The work's name: the first volume's less its number (BOOK1 → BOOK), the
// same whether the volumes or their menu are given.
std::string WorkName(const std::string& first_volume) {
  std::string stem = Stem(first_volume);
  size_t digits = stem.find_last_not_of("0123456789") + 1;
  return digits > 0 && digits < stem.size() ? stem.substr(0, digits) : stem;
}

std::string Link(const std::string& href, const std::string& rel, const std::string& label,
                 const std::string& title = "") {
  return "<a rel=\"" + rel + "\" href=\"" + href + "\"" +
         (title.empty() ? "" : " title=\"" + HtmlText(title) + "\"") + ">" + HtmlText(label) +
         "</a>";
}

// "← Volume 1  Volume 2 of 3  Volume 3 →", each neighbour's entry as its
// link's title.
std::string Nav(const std::vector<Volume>& volumes, size_t k) {
  std::string html =
      "<nav id=\"volumes\" aria-label=\"Volumes\" data-volume=\"" + std::to_string(k + 1) + "\">";
  if (k > 0)
    html += Link("../" + UrlPath(volumes[k - 1].folder) + "/", "prev",
                 "\xE2\x86\x90 Volume " + std::to_string(k), volumes[k - 1].entry) +
            " ";
  html += Link("../", "index",
               "Volume " + std::to_string(k + 1) + " of " + std::to_string(volumes.size()));
  if (k + 1 < volumes.size())
    html += " " + Link("../" + UrlPath(volumes[k + 1].folder) + "/", "next",
                       "Volume " + std::to_string(k + 2) + " \xE2\x86\x92", volumes[k + 1].entry);
  return html + "</nav>";
}

// The links at the head of the page's bar, else at the start of its body.
std::string WithNav(std::string page, const std::string& nav) {
  for (const char* at : {"<header id=\"bar\">", "<body>"}) {
    size_t i = page.find(at);
    if (i != std::string::npos) return page.insert(i + std::strlen(at), "\n  " + nav);
  }
  return page;
}

// What the site's script reads: the volumes, where their pages and texts
// lie from the top, and their entries.
constexpr const char* kSiteVolumes = "volumes.json";
constexpr const char* kVolumeText = "text.json";

std::string TextList(const std::vector<std::string>& lines) {
  std::string json = "[";
  for (size_t i = 0; i < lines.size(); ++i) json += (i ? ",\n" : "\n") + JsonString(lines[i]);
  return json + "\n]\n";
}

std::string VolumeList(const std::vector<Volume>& volumes) {
  std::string json = "{\"volumes\": [";
  for (size_t k = 0; k < volumes.size(); ++k) {
    std::string folder = UrlPath(volumes[k].folder) + "/";
    json += std::string(k ? ",\n" : "\n") + "  {\"page\": " + JsonString(folder) +
            ", \"text\": " + JsonString(folder + kVolumeText) +
            ", \"entry\": " + JsonString(volumes[k].entry) + "}";
  }
  return json + "\n]}\n";
}

// The list of the volumes; the site's own style is all it takes in.
std::string IndexPage(const std::string& title, const std::vector<Volume>& volumes,
                      const std::string& lang) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"" + HtmlText(lang) +
      "\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src "
      "'self'; base-uri 'none'; form-action 'none'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      HtmlText(title) + "</title>\n<link rel=\"stylesheet\" href=\"" + std::string(kSiteStyle) +
      "\">\n</head>\n<body id=\"site\">\n<h1>" + HtmlText(title) + "</h1>\n<ol id=\"contents\">\n";
  for (const Volume& v : volumes)
    html += "<li>" +
            Link(UrlPath(v.folder) + "/", "chapter", v.entry.empty() ? v.doc.name : v.entry) +
            "</li>\n";
  return html + "</ol>\n</body>\n</html>\n";
}

}  // namespace

std::vector<std::string> SiteVolumes(const Options& options) {
  std::vector<std::string> inputs = {options.input};
  inputs.insert(inputs.end(), options.more_inputs.begin(), options.more_inputs.end());
  if (inputs.size() > 1) return inputs;
  try {
    docfile::Document doc = docfile::OpenDocument(options.input, options.viewer);
    if (doc.image.menu) return docfile::VolumesOfMenu(options.input, doc);
  } catch (const docfile::DocumentError&) {
  }  // ReadPageDocument says what is wrong with it
  return {};
}

void WriteVolumeSite(const Options& options, const std::vector<std::string>& paths,
                     const std::string& asset_dir, const std::function<void()>& program) {
  if (options.single_file || files::IsStream(options.output))
    throw UsageError("a site of volumes is a folder (-o DIR), not one HTML file");
  std::vector<std::string> entries;  // the menu's, when it is given
  if (options.more_inputs.empty()) {
    PageDocument menu = ReadPageDocument(options.input, options.viewer);
    TextMap text = MapCharacters(menu);
    for (const std::string& line :
         docfile::SplitLines(docfile::ReadDocument(menu.bytes, menu.version)).lines)
      entries.push_back(EntryText(LineChars(line, text, menu.version)));
  }
  std::vector<Volume> volumes;
  for (size_t k = 0; k < paths.size(); ++k) {
    Volume v;
    v.doc = ReadPageDocument(paths[k], options.viewer);
    if (!volumes.empty() && v.doc.version != volumes[0].doc.version)
      throw WebError(paths[k] + ": a " + std::to_string(v.doc.version) + " document among " +
                     std::to_string(volumes[0].doc.version) + " volumes");
    Options one = options;
    one.input = paths[k];
    CheckShowsPage(one, v.doc, program);
    v.text = MapCharacters(v.doc);
    v.folder = Stem(v.doc.name);
    for (const Volume& before : volumes)
      if (before.folder == v.folder)
        throw WebError(paths[k] + ": a second volume named " + v.folder +
                       " (each gets its folder " + v.folder + "/)");
    std::vector<std::vector<Shown>> lines;
    for (const std::string& line :
         docfile::SplitLines(docfile::ReadDocument(v.doc.bytes, v.doc.version)).lines) {
      lines.push_back(LineChars(line, v.text, v.doc.version));
      v.lines.push_back(SearchText(LineChars(line, v.text, v.doc.version, true)));
    }
    v.entry = k < entries.size() ? entries[k] : VolumeEntry(lines, paths.size());
    volumes.push_back(std::move(v));
  }
  int version = volumes[0].doc.version;
  Assets assets = ReadAssets(asset_dir, version);
  files::MakeFolder(options.output);
  std::string dir = options.output;
  if (!files::NamesFolder(dir)) dir += "/";
  std::string module = ModuleName(version);
  files::ReplaceFile(dir + module + ".wasm", assets.module_wasm, files::Mode::kData);
  files::ReplaceFile(dir + module + ".js", assets.module_js, files::Mode::kData);
  files::ReplaceFile(dir + kSiteStyle, assets.site_css, files::Mode::kData);
  files::ReplaceFile(dir + kSiteScript, assets.site_js, files::Mode::kData);
  files::ReplaceFile(dir + kSiteVolumes, VolumeList(volumes), files::Mode::kData);
  for (size_t k = 0; k < volumes.size(); ++k) {
    const Volume& v = volumes[k];
    std::string folder = dir + v.folder + "/";
    files::MakeFolder(folder);
    files::ReplaceFile(folder + v.doc.name, v.doc.bytes, files::Mode::kExecutable);
    files::ReplaceFile(folder + kVolumeText, TextList(v.lines), files::Mode::kData);
    files::ReplaceFile(folder + "index.html",
                       WithNav(FolderPage(assets, v.doc, v.text, true), Nav(volumes, k)),
                       files::Mode::kData);
  }
  files::ReplaceFile(dir + "index.html",
                     IndexPage(WorkName(paths[0]), volumes, volumes[0].text.lang),
                     files::Mode::kData);
}

}  // namespace docweb
