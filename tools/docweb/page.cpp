// page.cpp — the HTML of the page: the template of the browser build with
// the document's name, the page's style, script and icon, the keys of the
// document's version, the configuration page.js reads, and a content
// security policy that lets in exactly these (by their SHA-256) and the
// page's own files; for a single file also the module and the document, in
// base64. Host side only.
#include <nettle/sha2.h>

#include <map>

#include "docweb/docweb.h"

namespace docweb {

std::string HtmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// "a b" → "a%20b": the document's name as a relative URL.
std::string UrlPath(const std::string& name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += (char)c;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// A JSON string that may stand inside a <script> element: no '<' at all,
// so no "</script" either.
std::string JsonString(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += (char)c;
    }
  }
  return out + "\"";
}

namespace {

constexpr char kBase64Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string KeysText(int version) {
  std::string keys =
      "Keys as on the PC: &uarr; &darr; line, PgUp PgDn page, Home End first and last page, "
      "F1 help, F7 F8 text and background colour (EGA, VGA), ";
  if (version == 130)
    keys += "F5 F6 shift the Hercules picture, F9 save the colours into a copy to download, ";
  return keys + "Esc end. F2 has no command interpreter to start here.";
}

// The marked places of the template, in one pass over it: what goes in is
// never searched for marks itself.
std::string Fill(const std::string& page, const std::map<std::string, std::string>& values) {
  std::string out;
  size_t at = 0;
  for (;;) {
    size_t mark = page.find('@', at);
    if (mark == std::string::npos) return out + page.substr(at);
    out += page.substr(at, mark - at);
    size_t end = page.find('@', mark + 1);
    auto value =
        end == std::string::npos ? values.end() : values.find(page.substr(mark, end + 1 - mark));
    if (value == values.end()) {
      out += '@';
      at = mark + 1;
    } else {
      out += value->second;
      at = end + 1;
    }
  }
}

std::string Sha256(const std::vector<uint8_t>& bytes) {
  sha256_ctx ctx;
  sha256_init(&ctx);
  sha256_update(&ctx, bytes.size(), bytes.data());
  std::vector<uint8_t> digest(SHA256_DIGEST_SIZE);
  sha256_digest(&ctx, digest.size(), digest.data());
  return Base64(digest);
}

std::string Sha256(const std::string& text) {
  return Sha256(std::vector<uint8_t>(text.begin(), text.end()));
}

// An inline element whose text the policy names by its hash.
struct Inline {
  std::string html, source;  // the element; what the policy names
};

Inline InlineElement(const char* tag, const std::string& text) {
  std::string body = "\n" + text + "\n";
  return {std::string("<") + tag + ">" + body + "</" + tag + ">",
          "'sha256-" + Sha256(body) + "'"};
}

template <class T, class F>
std::string JsonList(const std::vector<T>& items, F&& each) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + each(items[i]);
  return out + "]";
}

std::string TextConfig(const TextMap& text) {
  auto str = [](const std::string& s) { return JsonString(s); };
  auto num = [](int n) { return std::to_string(n); };
  return ", \"textAt\": " + std::to_string(text.text_at) + ", \"lang\": " + JsonString(text.lang) +
         ", \"cells\": " + JsonList(text.cells, str) + ", \"glyphs\": " + JsonList(text.glyphs, str) +
         ", \"doubtfulCells\": " + JsonList(text.doubtful_cells, num) +
         ", \"doubtfulGlyphs\": " + JsonList(text.doubtful_glyphs, num);
}

std::string Config(const PageDocument& doc, const TextMap& text, const std::string& extra) {
  std::vector<uint8_t> payload(doc.bytes.begin() + (long)doc.payload_at, doc.bytes.end());
  return "{\"name\": " + JsonString(doc.name) + ", \"dosPath\": " + JsonString(doc.dos_path) +
         ", \"version\": " + std::to_string(doc.version) +
         ", \"payloadHash\": " + JsonString(Sha256(payload)) +
         ", \"colourAt\": " + std::to_string(doc.colour_at) +
         ", \"factory\": " + JsonString("createViewer" + std::to_string(doc.version)) +
         TextConfig(text) + extra + "}";
}

// Nothing from elsewhere: scripts and styles only those put in (and, for a
// folder, its own module; for a volume of a site, the site's style and
// script),
// WebAssembly compiled from the module's bytes, fetches of the page's own
// files and of its own downloads (blob:), the icon as data.
std::string Policy(const std::string& scripts, const Inline& style, bool own_files,
                   bool own_style) {
  std::string self = own_files ? "'self' " : "";
  return "default-src 'none'; script-src " + self + scripts + " 'wasm-unsafe-eval'; style-src " +
         (own_style ? "'self' " : "") + style.source + "; img-src data: blob:; connect-src " + self +
         "blob:; base-uri 'none'; form-action 'none'";
}

// The document's name and its first line.
std::string Title(const PageDocument& doc, const TextMap& text) {
  return text.first_line.empty() ? doc.name : doc.name + " — " + text.first_line;
}

std::string Page(const Assets& assets, const PageDocument& doc, const TextMap& text,
                 const std::string& config, const std::string& module_html,
                 const std::string& module_source, bool volume) {
  Inline style = InlineElement("style", assets.page_css);
  Inline script = InlineElement("script", assets.page_js);
  std::string scripts = script.source + (module_source.empty() ? "" : " " + module_source);
  std::string icon = "data:image/svg+xml;base64," +
                     Base64(std::vector<uint8_t>(assets.icon_svg.begin(), assets.icon_svg.end()));
  return Fill(assets.page_html,
              {{"@TITLE@", HtmlText(Title(doc, text))},
               {"@NAME@", HtmlText(doc.name)},
               {"@LANG@", HtmlText(text.lang)},
               {"@POLICY@", Policy(scripts, style, module_source.empty(), volume)},
               {"@ICON@", icon},
               {"@STYLE@", style.html + (volume ? "\n<link rel=\"stylesheet\" href=\"../" +
                                                      std::string(kSiteStyle) + "\">"
                                                : "")},
               {"@KEYS@", KeysText(doc.version)},
               {"@CONFIG@", config},
               {"@MODULE@", module_html},
               {"@SCRIPT@", script.html + (volume ? "\n<script src=\"../" +
                                                        std::string(kSiteScript) + "\"></script>"
                                                  : "")}});
}

}  // namespace

std::string ModuleName(int version) { return "viewer" + std::to_string(version); }

std::string Base64(const std::vector<uint8_t>& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = (uint32_t)bytes[i] << 16;
    if (i + 1 < bytes.size()) v |= (uint32_t)bytes[i + 1] << 8;
    if (i + 2 < bytes.size()) v |= bytes[i + 2];
    out += kBase64Digits[v >> 18];
    out += kBase64Digits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64Digits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kBase64Digits[v & 63] : '=';
  }
  return out;
}

std::string FolderPage(const Assets& assets, const PageDocument& doc, const TextMap& text,
                       bool volume) {
  std::string module = (volume ? "../" : "") + ModuleName(doc.version);
  std::string config = Config(doc, text, ", \"documentUrl\": " + JsonString(UrlPath(doc.name)) +
                                             ", \"moduleUrl\": " + JsonString(module + ".wasm"));
  return Page(assets, doc, text, config, "<script src=\"" + module + ".js\"></script>", "",
              volume);
}

std::string SingleFilePage(const Assets& assets, const PageDocument& doc, const TextMap& text) {
  if (assets.module_js.find("</script") != std::string::npos)
    throw WebError("the browser module's script holds \"</script\" and cannot be embedded");
  std::string config =
      Config(doc, text, ", \"documentBase64\": \"" + Base64(doc.bytes) + "\", \"moduleBase64\": \"" +
                      Base64(assets.module_wasm) + "\"");
  Inline module = InlineElement("script", assets.module_js);
  return Page(assets, doc, text, config, module.html, module.source, false);
}

}  // namespace docweb
