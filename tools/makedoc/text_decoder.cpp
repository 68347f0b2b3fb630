// text_decoder.cpp — decoding through glibc's iconv into UTF-32 up to a
// DOS end-of-file mark, then line splitting. Invalid input is reported where a reader would look
// for it: the line and column of the first character that could not be decoded.
#include "makedoc/text_decoder.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "makedoc/controls.h"
#include "makedoc/diagnostics.h"
#include "makedoc/encoding_guess.h"

namespace makedoc {
namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr size_t kChunkBytes = 64 * 1024;

struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle OpenDecoder(const std::string& encoding) {
  iconv_t cd = iconv_open("UTF-32LE", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw ToolError("", "unknown encoding '" + encoding + "' (iconv --list names those known)");
  }
  return IconvHandle(cd);
}

// The position of the character that would follow `decoded`.
TextPos PositionAfter(const std::u32string& decoded) {
  TextPos pos{1, 1};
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
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(bytes[i]));
    out += (i ? " " : "") + std::string(hex);
  }
  return out;
}

void AppendUtf32(const char* begin, const char* end, std::u32string* out) {
  for (const char* p = begin; p + 4 <= end; p += 4) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    out->push_back(static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                         (static_cast<uint32_t>(b[3]) << 24)));
  }
}

std::string Upper(const std::string& s) {
  std::string n;
  for (char ch : s) n.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
  return n;
}

// A byte order mark of UTF-16 or UTF-32, by its bytes; "" for none.
std::string MarkedEncoding(const std::vector<uint8_t>& b) {
  auto starts = [&b](std::initializer_list<uint8_t> mark) {
    return b.size() >= mark.size() && std::equal(mark.begin(), mark.end(), b.begin());
  };
  if (starts({0xFF, 0xFE, 0x00, 0x00})) return "UTF-32LE";
  if (starts({0x00, 0x00, 0xFE, 0xFF})) return "UTF-32BE";
  if (starts({0xFF, 0xFE})) return "UTF-16LE";
  if (starts({0xFE, 0xFF})) return "UTF-16BE";
  return "";
}

// A text that is no UTF-8 is most often in one of the Chinese encodings;
// the more plausible one is named first.
std::string EncodingHint(const std::vector<uint8_t>& bytes, const std::string& encoding) {
  std::string n = Upper(encoding);
  if (n != "UTF-8" && n != "UTF8") return "";
  std::string marked = MarkedEncoding(bytes);
  if (!marked.empty())
    return "; the file starts with the byte order mark of " + marked + " (--encoding " + marked +
           ", or no --encoding)";
  std::vector<std::string> clean = CleanChineseEncodings(bytes);
  if (clean.empty()) return "";
  if (clean.size() == 1)
    return "; the file decodes cleanly as " + clean[0] + " (--encoding " + clean[0] + ")";
  return "; the file decodes cleanly as " + clean[0] + " and as " + clean[1] +
         ", more plausibly as " + clean[0] + " (--encoding " + clean[0] + " or --encoding " +
         clean[1] + ")";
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

// The bytes left after decoding the first `chars` characters: the decoder
// run again with room for exactly that many.
size_t BytesAfter(const std::vector<uint8_t>& bytes, const std::string& encoding, size_t chars) {
  IconvHandle cd = OpenDecoder(encoding);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  size_t in_left = bytes.size();
  std::vector<char> chunk(kChunkBytes);
  while (chars > 0 && in_left > 0) {
    char* out = chunk.data();
    size_t room = std::min(chars * 4, chunk.size());
    size_t out_left = room;
    iconv(static_cast<iconv_t>(cd.get()), &in, &in_left, &out, &out_left);
    size_t made = (room - out_left) / 4;
    if (made == 0) break;  // a sequence that gives two characters at once
    chars -= made;
  }
  return in_left;
}

bool IsPadding(const std::vector<uint8_t>& bytes, size_t from) {
  return std::all_of(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), [](uint8_t b) {
    return b == kDosEndOfFile || b == '\r' || b == '\n' || b == 0;
  });
}

// Decodes up to the first Ctrl-Z character, which ends the text for DOS;
// what follows it is not decoded, so padding of any kind after it is fine.
std::u32string DecodeAll(const std::vector<uint8_t>& bytes, const std::string& encoding,
                         const std::string& file, DecodedText* result) {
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
    int saved = errno;
    size_t before = decoded.size();
    AppendUtf32(chunk.data(), out, &decoded);
    size_t mark = decoded.find(kDosEndOfFile, before);
    if (mark != std::u32string::npos) {
      decoded.resize(mark);
      result->end_mark = PositionAfter(decoded);
      result->bytes_after_mark = BytesAfter(bytes, encoding, mark + 1);
      result->padding_after_mark = IsPadding(bytes, bytes.size() - result->bytes_after_mark);
      return decoded;
    }
    if (rc != static_cast<size_t>(-1)) {
      if (flushing) return decoded;
      flushing = true;
      continue;
    }
    if (saved == E2BIG) continue;
    ReportInvalid(file, encoding, decoded, in, in_left, saved == EINVAL, bytes);
  }
}

}  // namespace

std::string InputEncoding(const std::vector<uint8_t>& bytes, const std::string& given) {
  if (!given.empty()) return given;
  std::string marked = MarkedEncoding(bytes);
  return marked.empty() ? "UTF-8" : marked;
}

std::vector<std::u32string> DecodeLines(const std::vector<uint8_t>& bytes,
                                        const std::string& encoding, const std::string& file) {
  return DecodeText(bytes, encoding, file).lines;
}

DecodedText DecodeText(const std::vector<uint8_t>& bytes, const std::string& encoding,
                       const std::string& file) {
  DecodedText result;
  std::u32string text = DecodeAll(bytes, encoding, file, &result);
  size_t i = !text.empty() && text[0] == kByteOrderMark ? 1 : 0;
  std::vector<std::u32string>& lines = result.lines;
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
    line.clear();
    open = false;
  }
  if (open) lines.push_back(std::move(line));
  return result;
}

}  // namespace makedoc
