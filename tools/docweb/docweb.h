// docweb.h — a document executable as a web page: the page, the browser
// module of the document's viewer version (its core on the simulated PC,
// compiled to WebAssembly) and the document itself, as a folder for any
// static web server or as one self-contained HTML file. Host side only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cli/errors.h"

namespace docweb {

// Bad arguments, an unreadable or wrong document, a file that cannot be
// written: the message names the file concerned.
using WebError = cli::Error;
// A command line that makes no sense: exit code 2 and a hint.
using cli::UsageError;

constexpr const char* kDocwebVersion = "1.0";

struct Options {
  std::string input;   // the document executable
  std::vector<std::string> more_inputs;  // further volumes of the same work, in order
  std::string output;  // the folder, or the HTML file with single_file
  int viewer = 0;      // 110 or 130; 0: as the document's stub says
  bool single_file = false;
  bool help = false;
  bool show_version = false;  // --version: the tool's own
};

std::string Usage();
// Throws WebError for anything but the documented options.
Options ParseOptions(const std::vector<std::string>& args);

// The page's pieces as the browser build left them (page.html, page.css,
// page.js, icon.svg, viewerNNN.js, viewerNNN.wasm, and site.css and
// site.js for a site of volumes), read from `dir`.
struct Assets {
  std::string page_html, page_css, page_js, icon_svg, module_js, site_css, site_js;
  std::vector<uint8_t> module_wasm;
};
Assets ReadAssets(const std::string& dir, int version);

// What the page needs to know of the document.
struct PageDocument {
  std::string name;      // file name, as the reader downloads it
  std::string dos_path;  // the program's path in the simulated DOS
  int version = 0;       // 110 or 130
  size_t payload_at = 0;  // where the payload begins in bytes
  size_t colour_at = 0;   // where the saved colours lie (1.30); 0: none
  std::vector<uint8_t> bytes;
};
// Throws WebError when the file is no document executable, or its stub
// names no version and `viewer` (110, 130 or 0) gives none either.
PageDocument ReadPageDocument(const std::string& path, int viewer);

// What the page needs for the document's text: the character every cell
// (by byte value) and every glyph (by index) draws, as UTF-8, recognised
// among the bitmaps of makedoc's fonts; those only guessed (no exact match,
// or several characters drawn alike); the text's language (zh-Hans,
// zh-Hant, ja, ko, en); its first line; where the text begins in the file.
// Throws WebError when the fonts cannot be found.
struct TextMap {
  std::vector<std::string> cells, glyphs;
  std::vector<int> doubtful_cells, doubtful_glyphs;
  std::string lang, first_line;
  size_t text_at = 0;
};
TextMap MapCharacters(const PageDocument& doc);

// The style and the script of a site of volumes, beside its list and the
// module; the script searches every volume from any of them.
constexpr const char* kSiteStyle = "site.css";
constexpr const char* kSiteScript = "site.js";

// index.html for a folder beside viewerNNN.js/.wasm and the document, or
// the single file with both embedded. A `volume` of a site lies a folder
// below the module and the site's style and script, which it takes in too.
std::string FolderPage(const Assets& assets, const PageDocument& doc, const TextMap& text,
                       bool volume = false);
std::string SingleFilePage(const Assets& assets, const PageDocument& doc, const TextMap& text);

std::string ModuleName(int version);  // "viewer130"
std::string HtmlText(const std::string& text);  // &, <, >, " as references
std::string UrlPath(const std::string& name);   // "a b" → "a%20b", a relative URL
std::string JsonString(const std::string& text);  // quoted, escaped, no '<' (fit for <script>)
std::string Base64(const std::vector<uint8_t>& bytes);

// Runs `program` (the viewer's RunProgram of doc.version) on the document
// as the page would, without a key; throws WebError, quoting what the
// viewer wrote, when it ends or stops before it shows a page.
void CheckShowsPage(const Options& options, const PageDocument& doc,
                    const std::function<void()>& program);

// Writes the folder (created if missing, its parent must exist), the file,
// or with -o - the single file to standard output.
void WriteSite(const Options& options, const PageDocument& doc, const std::string& asset_dir);

// The volumes of a site: the documents given, when more than one, or the
// volumes of a menu given alone; empty for one document.
std::vector<std::string> SiteVolumes(const Options& options);
// The site in the folder -o names: DIR/index.html, the volumes' list, and
// DIR/NAME1/index.html, ... each volume's page, linked to the previous and
// the next volume and to the list; the module once in DIR. Every volume is
// checked as one document is first.
void WriteVolumeSite(const Options& options, const std::vector<std::string>& paths,
                     const std::string& asset_dir, const std::function<void()>& program);

// The whole tool, for a program built with one version's core (`version`,
// `program`), or as the front (`version` 0) that runs the sibling program
// docweb110 or docweb130 of the document's version. Returns the exit code.
int RunTool(int argc, char** argv, const std::string& asset_dir, int version,
            const std::function<void()>& program);

}  // namespace docweb
