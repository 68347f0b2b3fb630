// fuzz_intake.cpp — libFuzzer target for makedoc's intake of a text: the
// decoders (iconv, the byte order marks, the end-of-file mark), the control
// characters kept or stripped, the widths of a character set, the layout
// with and without --wrap, and the coding for the payload. The first byte
// chooses: bits 0-2 the encoding, bit 3 --wrap, bit 4 --strip-controls,
// bit 5 ambiguous characters wide, bit 6 the 1.10 coding; the rest is the
// text. A text is converted or refused with makedoc's own error; a line
// --wrap laid out is never wider than the screen but for blanks at its end
// (which show nothing).
#include <stdint.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "document_input.h"
#include "host_support.h"
#include "makedoc/char_coding.h"
#include "makedoc/char_width.h"
#include "makedoc/controls.h"
#include "makedoc/diagnostics.h"
#include "makedoc/line_layout.h"
#include "makedoc/text_decoder.h"
#include "payload_writer/payload_writer.h"

namespace {

// "": UTF-8, or what a byte order mark says.
const char* const kEncodings[] = {"", "UTF-8", "GBK", "BIG5", "CP437", "SHIFT_JIS", "UTF-16LE",
                                  "ISO-8859-1"};

// The widths of each encoding, made once a process (a table of every
// character): what a conversion makes once.
const makedoc::CharWidths& WidthsOf(const std::string& encoding, bool wide) {
  static std::map<std::pair<std::string, bool>, makedoc::CharWidths> made;
  auto found = made.find({encoding, wide});
  if (found == made.end())
    found = made.emplace(std::make_pair(encoding, wide),
                         makedoc::CharWidths(encoding, wide ? makedoc::AmbiguousWidth::kWide
                                                            : makedoc::AmbiguousWidth::kNarrow))
                .first;
  return found->second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ForgetLineChars();
  fuzz::Reader in(data, size);
  const uint8_t mode = in.Byte();
  const std::vector<uint8_t> bytes = in.Rest();
  const bool wrap = mode & 8, strip = mode & 16;
  const int version = (mode & 64) ? 110 : 130;
  try {
    std::string encoding = makedoc::InputEncoding(bytes, kEncodings[mode & 7]);
    const makedoc::CharWidths& widths = WidthsOf(encoding, mode & 32);
    makedoc::DecodedText text = makedoc::DecodeText(bytes, encoding, "in.txt");
    if (text.lines.empty()) return 0;
    makedoc::HandleControls(&text.lines, strip, "in.txt");
    std::vector<makedoc::DocumentLine> lines =
        makedoc::LayOutDecodedLines(std::move(text.lines), wrap, widths);
    if (wrap)
      for (const makedoc::DocumentLine& line : lines) {
        std::u32string shown = line.chars.str();
        while (!shown.empty() &&
               (shown.back() == U' ' || shown.back() == U'\t' || shown.back() == 0x3000))
          shown.pop_back();  // the blanks the layout lets run past the edge, the wide one too
        if (makedoc::LineWidth(shown, widths) > makedoc::kScreenColumns) {
          std::string chars;
          for (char32_t c : line.chars) chars += " " + std::to_string((unsigned)c);
          fuzz::HostFail("intake", "a wrapped line " +
                                       std::to_string(makedoc::LineWidth(line.chars, widths)) +
                                       " columns wide, source line " +
                                       std::to_string(line.source_line) + ":" + chars);
        }
      }
    makedoc::CodedDocument coded = makedoc::CodeDocument(lines, version, "in.txt", widths);
    // No code is a line end of the version: the text has a line end a line.
    const char end = version == 110 ? '\r' : '\0';
    if (static_cast<size_t>(std::count(coded.text.begin(), coded.text.end(), end)) !=
        coded.line_count)
      fuzz::HostFail("intake", "a character was coded as a line end");
  } catch (const cli::Error&) {  // makedoc's refusal, with its message
  }
  return 0;
}
