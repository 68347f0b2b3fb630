// page_script.cpp — writes the page's script from web/page.js with the
// tables it shares with the viewer filled in: the key words by the browser's
// key names (viewer/keys.h), and the adapters in the order the module
// numbers them with their rows a page in each version (platform/adapters.h).
// Run by the build: page_script TEMPLATE OUTPUT. Host side only.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/adapters.h"
#include "viewer/keys.h"

namespace {

std::string Hex(uint16_t word) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", word);
  return text;
}

// "ArrowUp: 0x4800, ..." wrapped into lines of the page's width.
std::string KeyWords(const std::string& indent) {
  std::string out, line;
  for (const KeyEntry& k : kKeyTable) {
    if (!k.browser) continue;
    std::string item = std::string(k.browser) + ": " + Hex(k.word) + ",";
    if (!line.empty() && indent.size() + line.size() + 1 + item.size() > 92) {
      out += line + "\n" + indent;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + item;
  }
  return out + line;
}

std::string AdapterNames() {
  std::string out;
  for (const AdapterEntry& a : kAdapters)
    out += std::string(out.empty() ? "" : ", ") + "'" + a.name + "'";
  return out;
}

// The viewer's RowsPerPage: (bottom - 15) div 15.
int Rows(int16_t bottom) { return (bottom - 15) / 15; }

std::string PageRows() {
  std::string out;
  for (const AdapterEntry& a : kAdapters) {
    int r110 = Rows(a.bottom_110), r130 = Rows(a.bottom_130);
    out += std::string(out.empty() ? "" : ", ") + a.name + ": " +
           (r110 == r130 ? std::to_string(r110)
                         : "config.version === 110 ? " + std::to_string(r110) + " : " +
                               std::to_string(r130));
  }
  return out;
}

// The `<option>` lines of the page's adapter list.
std::string AdapterOptions(const std::string& indent) {
  std::string out;
  for (const AdapterEntry& a : kAdapters)
    out += std::string(out.empty() ? "" : "\n" + indent) + "<option value=\"" + a.name + "\"" +
           (a.kind == kVga ? " selected" : "") + ">" + a.label + "</option>";
  return out;
}

// The spaces in front of `token` on its line.
std::string IndentOf(const std::string& text, const std::string& token) {
  size_t at = text.find(token);
  if (at == std::string::npos) return "";
  size_t line_start = text.rfind('\n', at) + 1;
  return text.substr(line_start, at - line_start);
}

// Replaces the first `token` with `text`; false when there is none.
bool Fill(std::string* script, const std::string& token, const std::string& text) {
  size_t at = script->find(token);
  if (at == std::string::npos) return false;
  script->replace(at, token.size(), text);
  return true;
}

bool ReadFile(const char* path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  text->assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad() && (in.good() || in.eof()) && in.is_open();
}

bool WriteFile(const char* path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  return !out.fail();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: page_script JS_TEMPLATE JS_OUT HTML_TEMPLATE HTML_OUT\n";
    return 2;
  }
  std::string script, page;
  if (!ReadFile(argv[1], &script) || !ReadFile(argv[3], &page)) {
    std::cerr << "page_script: cannot read " << argv[1] << " or " << argv[3] << "\n";
    return 1;
  }
  const std::string keys = "@KEY_WORDS@", options = "@ADAPTER_OPTIONS@";
  if (!Fill(&script, keys, KeyWords(IndentOf(script, keys))) ||
      !Fill(&script, "@ADAPTER_NAMES@", AdapterNames()) ||
      !Fill(&script, "@PAGE_ROWS@", PageRows()) ||
      !Fill(&page, options, AdapterOptions(IndentOf(page, options)))) {
    std::cerr << "page_script: " << argv[1] << " or " << argv[3] << " lacks a table to fill in\n";
    return 1;
  }
  if (!WriteFile(argv[2], script) || !WriteFile(argv[4], page)) {
    std::cerr << "page_script: cannot write " << argv[2] << " or " << argv[4] << "\n";
    return 1;
  }
  return 0;
}
