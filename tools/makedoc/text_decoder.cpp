// text_decoder.cpp — decoding through glibc's iconv into UTF-32 up to a
// DOS end-of-file mark, then line splitting. Invalid input is reported where a reader would look
// for it: the line and column of the first character that could not be decoded.
#include "makedoc/text_decoder.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "makedoc/controls.h"
#include "makedoc/diagnostics.h"
#include "makedoc/encoding_guess.h"

namespace makedoc {
namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;
constexpr size_t kChunkBytes = 64 * 1024;
constexpr size_t kReleaseBytes = 1 << 20;  // input given back a megabyte at a time

// glibc's iconv_t is a void pointer, so a unique_ptr can own it and close it also when
// ReportInvalid throws.
struct IconvCloser {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

// glibc's wchar_t is its own UCS-4 in the host's byte order: decoding into
// it is one step, where UTF-32LE would take a second one.
static_assert(sizeof(wchar_t) == 4, "wchar_t holds a Unicode character");
constexpr char32_t kLastCodePoint = 0x10FFFF;

IconvHandle OpenDecoder(const std::string& encoding) {
  iconv_t cd = iconv_open("WCHAR_T", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    throw ToolError("", "unknown encoding '" + encoding + "' (iconv --list names those known)");
  }
  return IconvHandle(cd);
}

// Lines as the decoder hands out characters, split at LF, CR LF and CR,
// up to a DOS end-of-file mark, into the store of characters.
class LineSplitter {
 public:
  explicit LineSplitter(std::vector<DocumentLine>* lines) : lines_(lines) {}

  enum class Taken { kAll, kEndMark, kPastUnicode };

  // Takes the characters of one decoded chunk, up to a Ctrl-Z (which ends
  // the text) or a character past Unicode (which no text holds: glibc's
  // UCS-4 takes UTF-8 sequences for them, which are invalid bytes for any
  // other decoder). Cost note: one test a character for the most of them,
  // a segment between line ends appended at once.
  Taken Take(const char32_t* p, size_t n) {
    size_t i = 0;
    if (n > 0 && first_ && p[0] == kByteOrderMark) ++i;
    first_ = first_ && n == 0;
    auto ends = [](char32_t c) {
      return c == '\r' || c == '\n' || c == kDosEndOfFile || c > kLastCodePoint;
    };
    while (i < n) {
      size_t start = i;
      CharKinds kinds;
      for (; i < n; ++i) {
        if (IsPlainChar(p[i])) continue;
        if (ends(p[i])) break;
        AddKinds(p[i], &kinds);
      }
      if (i > start) {
        line_.Append(p + start, i - start, kinds);
        open_ = true;
        after_cr_ = false;
      }
      if (i == n) break;
      char32_t c = p[i];
      if (c > kLastCodePoint) {
        consumed_ += i;
        return Taken::kPastUnicode;
      }
      ++i;
      if (c == kDosEndOfFile) {
        consumed_ += i;
        return Taken::kEndMark;
      }
      if (c == '\n' && after_cr_) {  // the LF of a CR LF ended its line already
        after_cr_ = false;
        continue;
      }
      Push();
      after_cr_ = c == '\r';
    }
    consumed_ += n;
    return Taken::kAll;
  }

  // A line end at the very end opens no further line.
  void Finish() {
    if (open_) Push();
  }

  // Where the next character goes, and how many characters were taken.
  TextPos Next() const {
    return {static_cast<int>(lines_->size()) + 1, static_cast<int>(line_.size()) + 1};
  }
  size_t Consumed() const { return consumed_; }

 private:
  // Made where it stays: a line made aside and copied in stalls on the copy
  // (its parts written one by one, read back at once), once a line.
  void Push() {
    int number = static_cast<int>(lines_->size()) + 1;
    DocumentLine& line = lines_->emplace_back();
    line.chars = line_.Finish();
    line.source_line = number;
    open_ = false;
  }

  std::vector<DocumentLine>* lines_;
  LineBuilder line_;       // in the store of characters as it comes
  bool open_ = false;      // characters since the last line end
  bool after_cr_ = false;  // the last character was a CR
  bool first_ = true;      // nothing taken yet: a byte order mark may come
  size_t consumed_ = 0;
};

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

std::string Upper(const std::string& s) {
  std::string n;
  for (char ch : s) n.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
  return n;
}

// A byte order mark of UTF-16 or UTF-32, by its bytes; "" for none.
std::string MarkedEncoding(ByteView b) {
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
std::string EncodingHint(ByteView bytes, const std::string& encoding) {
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

[[noreturn]] void ReportInvalid(const std::string& file, const std::string& encoding, TextPos pos,
                                const char* at, size_t left, bool truncated, ByteView bytes) {
  std::string shown = HexBytes(at, left < 4 ? left : 4);
  std::string what =
      truncated ? "incomplete character at the end of the file" : "invalid byte sequence";
  throw ToolError(
      file, pos,
      what + " for " + encoding + " (bytes " + shown + ")" + EncodingHint(bytes, encoding));
}

// The bytes left after decoding the first `chars` characters: the decoder
// run again with room for exactly that many.
size_t BytesAfter(ByteView bytes, const std::string& encoding, size_t chars) {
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

bool IsPadding(ByteView bytes, size_t from) {
  return std::all_of(bytes.begin() + from, bytes.end(), [](uint8_t b) {
    return b == kDosEndOfFile || b == '\r' || b == '\n' || b == 0;
  });
}

// memchr's way through the bytes: std::count takes a byte at a time.
size_t CountLineFeeds(ByteView bytes) {
  if (bytes.size() == 0) return 0;
  const char* p = reinterpret_cast<const char*>(bytes.data());
  const char* end = p + bytes.size();
  size_t count = 0;
  while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
    ++count;
    if (++p == end) break;
  }
  return count;
}

// Decodes up to the first Ctrl-Z character, which ends the text for DOS;
// what follows it is not decoded, so padding of any kind after it is fine.
void DecodeAll(ByteView bytes, const std::string& encoding, const std::string& file,
               const std::function<void(size_t)>& release, DecodedText* result) {
  IconvHandle cd = OpenDecoder(encoding);
  // Room for about as many lines as the bytes hold LFs, so that the list
  // does not grow (and copy itself) twenty times over a large text.
  result->lines.reserve(CountLineFeeds(bytes) + 1);
  ReserveChars(bytes.size());  // as many characters as bytes at most, in nearly every encoding
  LineSplitter lines(&result->lines);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes.data()));
  size_t in_left = bytes.size();
  std::vector<char32_t> chars(kChunkBytes / 4);
  bool flushing = false;
  size_t released = 0;
  for (;;) {
    char* out = reinterpret_cast<char*>(chars.data());
    size_t out_left = chars.size() * 4;
    // With no input left, one more call flushes a stateful decoder.
    size_t rc = flushing ? iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, &out, &out_left)
                         : iconv(static_cast<iconv_t>(cd.get()), &in, &in_left, &out, &out_left);
    int saved = errno;
    size_t done = bytes.size() - in_left;
    if (release && done >= released + kReleaseBytes) release(released = done);
    size_t n = chars.size() - out_left / 4;
    LineSplitter::Taken taken = lines.Take(chars.data(), n);
    bool ended = taken == LineSplitter::Taken::kEndMark;
    if (taken == LineSplitter::Taken::kPastUnicode) {
      size_t left = BytesAfter(bytes, encoding, lines.Consumed());
      ReportInvalid(file, encoding, lines.Next(),
                    reinterpret_cast<const char*>(bytes.data()) + (bytes.size() - left), left,
                    false, bytes);
    }
    if (ended) {
      result->end_mark = lines.Next();
      lines.Finish();
      result->bytes_after_mark = BytesAfter(bytes, encoding, lines.Consumed());
      result->padding_after_mark = IsPadding(bytes, bytes.size() - result->bytes_after_mark);
      return;
    }
    if (rc != static_cast<size_t>(-1)) {
      if (flushing) return lines.Finish();
      flushing = true;
      continue;
    }
    if (saved == E2BIG) continue;
    ReportInvalid(file, encoding, lines.Next(), in, in_left, saved == EINVAL, bytes);
  }
}

}  // namespace

std::string InputEncoding(ByteView bytes, const std::string& given) {
  if (!given.empty()) return given;
  std::string marked = MarkedEncoding(bytes);
  return marked.empty() ? "UTF-8" : marked;
}

std::vector<std::u32string> DecodeLines(ByteView bytes, const std::string& encoding,
                                        const std::string& file) {
  std::vector<std::u32string> lines;
  for (DocumentLine& line : DecodeText(bytes, encoding, file).lines)
    lines.push_back(line.chars.str());
  return lines;
}

DecodedText DecodeText(ByteView bytes, const std::string& encoding, const std::string& file,
                       const std::function<void(size_t)>& release) {
  DecodedText result;
  DecodeAll(bytes, encoding, file, release, &result);
  return result;
}

}  // namespace makedoc
