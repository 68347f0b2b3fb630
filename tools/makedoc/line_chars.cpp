// line_chars.cpp — the store of every line's characters.
#include "makedoc/line_chars.h"

#include <algorithm>

namespace makedoc {
namespace {

// Plain characters add nothing, so AddKinds runs only for the rest. In the narrow store beyond_bmp
// stays false, since a char16_t cannot exceed 0xFFFF.
template <class Char>
CharKinds KindsOf(const Char* chars, size_t count) {
  CharKinds kinds;
  for (size_t i = 0; i < count; ++i)
    if (!IsPlainChar(chars[i])) AddKinds(chars[i], &kinds);
  return kinds;
}

// Characters of the BMP to two bytes each: eight at a time, which the
// compiler turns into vector moves (it does not for a loop of unknown
// length), then the rest.
void Narrow(const char32_t* from, size_t count, char16_t* to) {
  // Eleven characters go as one block of eight, then three singly.
  size_t i = 0;
  for (; i + 8 <= count; i += 8)
    for (size_t k = 0; k < 8; ++k) to[i + k] = static_cast<char16_t>(from[i + k]);
  for (; i < count; ++i) to[i] = static_cast<char16_t>(from[i]);
}

bool AllNarrow(const char32_t* chars, size_t count) { return !KindsOf(chars, count).beyond_bmp; }

}  // namespace

CharStore g_char_store;

void ReserveChars(size_t chars) {
  std::vector<char16_t>& narrow = g_char_store.narrow;
  // Measured against the spare room, since reserve takes a total capacity, not an increment.
  if (narrow.capacity() - narrow.size() < chars) narrow.reserve(narrow.size() + chars);
}

LineChars::LineChars(const std::u32string& chars) : LineChars(chars.data(), chars.size()) {}

LineChars::LineChars(const char32_t* chars, size_t count) : LineChars() {
  LineBuilder line;
  line.Append(chars, count);
  *this = line.Finish();
}

size_t LineChars::find(char32_t c, size_t from) const {
  return WithChars([c, from](const auto* p, size_t n) {
    for (size_t i = from; i < n; ++i)
      if (p[i] == c) return i;
    return npos;
  });
}

LineChars LineChars::Slice(size_t from, size_t count) const {
  // `from` must not exceed size_, or the unsigned difference wraps. With size 10, from 4 and count
  // npos, n is 6.
  size_t n = std::min(count, static_cast<size_t>(size_) - from);
  return LineChars(static_cast<uint32_t>(start_ + from), static_cast<uint32_t>(n), wide_, holds_);
}

void LineChars::Replace(const std::u32string& chars) {
  // A wide line takes any characters, a narrow one only those of the BMP. Writing in place also
  // changes what other slices of the same characters read; otherwise the new text goes to the end
  // of the store and they keep the old.
  bool fits = chars.size() <= size_ && (wide_ || AllNarrow(chars.data(), chars.size()));
  if (!fits) {
    *this = LineChars(chars);
    return;
  }
  if (wide_) {
    std::copy(chars.begin(), chars.end(), g_char_store.wide.begin() + start_);
  } else {
    std::copy(chars.begin(), chars.end(), g_char_store.narrow.begin() + start_);
  }
  size_ = static_cast<uint32_t>(chars.size());
  holds_ = KindsOf(chars.data(), chars.size()).holds;
}

void LineChars::RecountKinds() {
  holds_ = WithChars([](const auto* p, size_t n) { return KindsOf(p, n).holds; });
}

// Iterators yield char32_t from either store, so a wide slice can equal a narrow line. Sizes are
// compared first because std::equal trusts b to be as long as a.
bool operator==(const LineChars& a, const LineChars& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const LineChars& a, const std::u32string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

void LineBuilder::Append(const char32_t* chars, size_t count) {
  Append(chars, count, KindsOf(chars, count));
}

// A line must lie in one run, so nothing else may add to the store between the first Append and
// Finish. `kinds` must report characters beyond the BMP, or Narrow cuts 0x1F600 down to 0xF600.
void LineBuilder::Append(const char32_t* chars, size_t count, CharKinds kinds) {
  CharStore& store = g_char_store;
  if (start_ == kNotStarted) start_ = store.narrow.size();
  holds_ |= kinds.holds;
  if (!wide_ && kinds.beyond_bmp) Widen();
  if (wide_) {
    store.wide.insert(store.wide.end(), chars, chars + count);
  } else {
    size_t at = store.narrow.size();
    store.narrow.resize(at + count);
    Narrow(chars, count, store.narrow.data() + at);
  }
  size_ += count;
}

// A character beyond the BMP: the line so far moves to the wide store.
void LineBuilder::Widen() {
  CharStore& store = g_char_store;
  size_t wide_start = store.wide.size();
  store.wide.insert(store.wide.end(), store.narrow.begin() + start_, store.narrow.end());
  // Only this line lies past start_, so cutting there gives back its narrow room and leaves
  // earlier lines' offsets valid.
  store.narrow.resize(start_);
  start_ = wide_start;
  wide_ = true;
}

LineChars LineBuilder::Finish() {
  CharStore& store = g_char_store;
  // Without any Append the line is empty but still gets a valid offset.
  if (start_ == kNotStarted) start_ = store.narrow.size();
  LineChars line(static_cast<uint32_t>(start_), static_cast<uint32_t>(size_), wide_, holds_);
  // Reset so that the same builder can begin the next line, narrow again.
  start_ = kNotStarted;
  size_ = 0;
  wide_ = false;
  holds_ = 0;
  return line;
}

}  // namespace makedoc
