// text_decoder.cpp — decoding through glibc's iconv into UTF-32, then line
// splitting. Invalid input is reported where a reader would look for it:
// the line and column of the first character that could not be decoded.
#include "makedoc/text_decoder.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "makedoc/controls.h"
#include "makedoc/diagnostics.h"

namespace makedoc {
namespace {

// Decodes the input bytes to UTF-32 and cuts the text into lines. DecodeLines calls DecodeAll,
// which feeds iconv until the input is used up, and then splits the result. When iconv stops at a
// bad sequence, ReportInvalid finds the line and column from the characters decoded so far and
// tries other encodings for a hint. PositionAfter and DecodeLines must agree on what ends a line
// (CR, LF or CR LF), or errors would name the wrong one.
constexpr char32_t kByteOrderMark = 0xFEFF;
// The size of the output buffer, not a limit on the input: a full buffer only starts another
// round.
constexpr size_t kChunkBytes = 64 * 1024;

// glibc's iconv_t is a void pointer, so a unique_ptr can own it and close it also when
// ReportInvalid throws.
struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle OpenDecoder(const std::string& encoding) {
  // Naming the byte order keeps iconv from putting a mark of its own first, and fixes the order
  // AppendUtf32 reads.
  iconv_t cd = iconv_open("UTF-32LE", encoding.c_str());
  // Failure is -1 and not null, so it must be caught before the handle takes it; the closer would
  // otherwise run on it.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw ToolError("", "unknown encoding '" + encoding + "' (iconv --list names those known)");
  }
  return IconvHandle(cd);
}

// The position of the character that would follow `decoded`.
TextPos PositionAfter(const std::u32string& decoded) {
  TextPos pos{1, 1};
  // A leading byte order mark takes up no column.
  size_t i = !decoded.empty() && decoded[0] == kByteOrderMark ? 1 : 0;
  for (; i < decoded.size(); ++i) {
    char32_t c = decoded[i];
    bool crlf = c == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n';
    if (c == '\n' || (c == '\r' && !crlf)) {
      ++pos.line;
      pos.column = 1;
    } else if (!crlf) {
      ++pos.column;
    }
  }
  return pos;
}

std::string HexBytes(const char* bytes, size_t count) {
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    char hex[4];
    // Where char is signed, the byte E4 would print as FFFFFFE4 without the cast.
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bytes[i]));
    out += (i ? " " : "") + std::string(hex);
  }
  return out;
}

void AppendUtf32(const char* begin, const char* end, std::u32string* out) {
  for (const char* p = begin; p + 4 <= end; p += 4) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    // The top byte is widened to unsigned first, since shifting an int by 24 could reach its sign
    // bit.
    out->push_back(static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                         (static_cast<uint32_t>(b[3]) << 24)));
  }
}

bool DecodesCleanly(const std::vector<uint8_t>& bytes, const char* encoding) {
  iconv_t cd = iconv_open("UTF-32LE", encoding);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  size_t in_left = bytes.size();
  std::vector<char> chunk(kChunkBytes);
  bool clean = true;
  while (in_left > 0 && clean) {
    char* out = chunk.data();
    size_t out_left = chunk.size();
    // The output is overwritten in each round, as only errors matter here. A full buffer is none,
    // but a character cut off at the end is.
    clean = iconv(cd, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1) || errno == E2BIG;
  }
  iconv_close(cd);
  return clean;
}

// A text that is no UTF-8 is most often in one of the Chinese encodings.
std::string EncodingHint(const std::vector<uint8_t>& bytes, const std::string& encoding) {
  std::string n;
  for (char ch : encoding)
    n.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
  // The hint is for UTF-8 input only, however its name is capitalised.
  if (n != "UTF-8" && n != "UTF8") return "";
  std::vector<std::string> clean;
  for (const char* candidate : {"GB18030", "BIG5"})
    if (DecodesCleanly(bytes, candidate)) clean.push_back(candidate);
  if (clean.empty()) return "";
  if (clean.size() == 1)
    return "; the file decodes cleanly as " + clean[0] + " (--encoding " + clean[0] + ")";
  return "; the file decodes cleanly as GB18030 and as BIG5 (--encoding GB18030 or --encoding "
         "BIG5)";
}

[[noreturn]] void ReportInvalid(const std::string& file, const std::string& encoding,
                                const std::u32string& decoded, const char* at, size_t left,
                                bool truncated, const std::vector<uint8_t>& bytes) {
  std::string shown = HexBytes(at, left < 4 ? left : 4);
  std::string what =
      truncated ? "incomplete character at the end of the file" : "invalid byte sequence";
  throw ToolError(
      file, PositionAfter(decoded),
      what + " for " + encoding + " (bytes " + shown + ")" + EncodingHint(bytes, encoding));
}

std::u32string DecodeAll(const std::vector<uint8_t>& bytes, const std::string& encoding,
                         const std::string& file) {
  IconvHandle cd = OpenDecoder(encoding);
  std::u32string decoded;
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  size_t in_left = bytes.size();
  std::vector<char> chunk(kChunkBytes);
  bool flushing = false;
  for (;;) {
    char* out = chunk.data();
    size_t out_left = chunk.size();
    // With no input left, one more call flushes a stateful decoder.
    size_t rc = flushing ? iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, &out, &out_left)
                         : iconv(static_cast<iconv_t>(cd.get()), &in, &in_left, &out, &out_left);
    // Saved at once, since appending may allocate memory and change errno.
    int saved = errno;
    // Appended before the result is looked at: a failing call has still converted the characters
    // ahead of the bad one, and the reported position is counted from them.
    AppendUtf32(chunk.data(), out, &decoded);
    if (rc != static_cast<size_t>(-1)) {
      if (flushing) return decoded;
      flushing = true;
      continue;
    }
    // iconv has moved `in` and `in_left` on, so the next round continues where this one stopped.
    if (saved == E2BIG) continue;
    // EINVAL means that the input ended inside a character.
    ReportInvalid(file, encoding, decoded, in, in_left, saved == EINVAL, bytes);
  }
}

}  // namespace

std::vector<std::u32string> DecodeLines(const std::vector<uint8_t>& bytes,
                                        const std::string& encoding, const std::string& file) {
  std::u32string text = DecodeAll(bytes, encoding, file);
  DropEndOfFileMark(&text);
  // Only a mark at the very start is dropped; a later one stays in its line.
  size_t i = !text.empty() && text[0] == kByteOrderMark ? 1 : 0;
  std::vector<std::u32string> lines;
  std::u32string line;
  bool open = false;  // characters since the last line end
  for (; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c != '\r' && c != '\n') {
      line.push_back(c);
      open = true;
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    lines.push_back(std::move(line));
    // A moved-from string has no certain content, so it is emptied before the next line.
    line.clear();
    open = false;
  }
  // "a\nb" and "a\nb\n" both give two lines; "a\n\n" gives "a" and an empty one.
  if (open) lines.push_back(std::move(line));
  return lines;
}

}  // namespace makedoc
