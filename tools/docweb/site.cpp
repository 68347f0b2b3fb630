// site.cpp — the volumes of one work as one site: a folder per volume with
// its page, each linked to the previous and the next volume and to the
// index, which lists the volumes by their menu's entries (or, given the
// volumes alone, by their first lines); the browser module lies once at
// the top for all of them. Host side only.
#include <cstring>
#include <filesystem>

#include "docfile/docfile.h"
#include "docweb/docweb.h"
#include "files/files.h"

namespace docweb {

namespace fs = std::filesystem;

namespace {

struct Volume {
  Document doc;
  TextMap text;
  std::string folder;  // below the site: the file's name without its extension
  std::string entry;   // what the index says of it
};

std::string Stem(const std::string& name) { return fs::path(name).stem().string(); }

// The line's characters as the map gives them, read as the version reads it.
std::string LineText(const std::string& line, const TextMap& text, int version) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    uint8_t b = (uint8_t)line[i];
    bool code = IsLeadByte(b) && i + 1 < line.size() &&
                (version == 110 || IsLeadByte((uint8_t)line[i + 1]));
    if (!code) {
      out += b == '\t' ? " " : text.cells[b];
      continue;
    }
    size_t index = (size_t)((b - kFirstLeadByte) * kCodesPerLead + ((uint8_t)line[++i] - kFirstLeadByte));
    out += index < text.glyphs.size() ? text.glyphs[index] : "\xEF\xBF\xBD";
  }
  return out;
}

// The menu's entry without its number: " 12  第十二回" → "第十二回".
std::string EntryText(const std::string& line) {
  size_t at = line.find_first_not_of(' ');
  at = at == std::string::npos ? line.size() : line.find_first_not_of("0123456789", at);
  at = at == std::string::npos ? line.size() : line.find_first_not_of(' ', at);
  return at == std::string::npos ? "" : line.substr(at);
}

std::string Link(const std::string& href, const std::string& rel, const std::string& label) {
  return "<a rel=\"" + rel + "\" href=\"" + href + "\">" + HtmlText(label) + "</a>";
}

std::string Nav(const std::vector<Volume>& volumes, size_t k) {
  std::string html = "<nav id=\"volumes\" aria-label=\"Volumes\">";
  if (k > 0)
    html += Link("../" + UrlPath(volumes[k - 1].folder) + "/", "prev",
                 "\xE2\x86\x90 Volume " + std::to_string(k)) + " ";
  html += Link("../", "index", "Volume " + std::to_string(k + 1) + " of " +
                                   std::to_string(volumes.size()));
  if (k + 1 < volumes.size())
    html += " " + Link("../" + UrlPath(volumes[k + 1].folder) + "/", "next",
                       "Volume " + std::to_string(k + 2) + " \xE2\x86\x92");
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

std::string IndexPage(const std::string& title, const std::vector<Volume>& volumes,
                      const std::string& lang) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"" + HtmlText(lang) + "\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; base-uri "
      "'none'; form-action 'none'\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
      HtmlText(title) + "</title>\n</head>\n<body>\n<h1>" + HtmlText(title) + "</h1>\n<ol id=\"contents\">\n";
  for (const Volume& v : volumes)
    html += "<li>" + Link(UrlPath(v.folder) + "/", "chapter", v.entry.empty() ? v.doc.name : v.entry) +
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
  std::vector<Volume> volumes;
  std::vector<std::string> entries;
  std::string title = Stem(paths[0]);
  if (options.more_inputs.empty()) {  // a menu: its entries name the volumes
    Document menu = ReadPageDocument(options.input, options.viewer);
    title = Stem(options.input);
    TextMap text = MapCharacters(menu);
    for (const std::string& line :
         docfile::SplitLines(docfile::ReadDocument(menu.bytes, menu.version)).lines)
      entries.push_back(EntryText(LineText(line, text, menu.version)));
  }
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
    v.entry = k < entries.size() ? entries[k] : v.text.first_line;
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
  for (size_t k = 0; k < volumes.size(); ++k) {
    const Volume& v = volumes[k];
    std::string folder = dir + v.folder + "/";
    files::MakeFolder(folder);
    files::ReplaceFile(folder + v.doc.name, v.doc.bytes, files::Mode::kExecutable);
    files::ReplaceFile(folder + "index.html",
                       WithNav(FolderPage(assets, v.doc, v.text, "../"), Nav(volumes, k)),
                       files::Mode::kData);
  }
  files::ReplaceFile(dir + "index.html", IndexPage(title, volumes, volumes[0].text.lang),
                     files::Mode::kData);
}

}  // namespace docweb
