// line_chars.h — the characters of a document line, held as a slice of one
// store shared by every line, not as a string of their own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace makedoc {

// The store: a line whose characters all lie in the BMP takes two bytes a
// character in `narrow`, any other line four in `wide`. Lines refer to it by
// offset, so it may grow (and move) under them; nothing is ever taken out of
// it while makedoc runs. Cost note: a large text costs two bytes a character
// and eight a line here, where a string each cost four a character and
// about forty a line.
struct CharStore {
  std::vector<char16_t> narrow;
  std::vector<char32_t> wide;
};
extern CharStore g_char_store;
// Room for `chars` further characters, reserved but not touched: the pages
// only count once the decoder writes them.
void ReserveChars(size_t chars);

class LineChars {
 public:
  class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = char32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = char32_t;
    Iterator(const LineChars* line, size_t i) : line_(line), i_(i) {}
    char32_t operator*() const { return (*line_)[i_]; }
    Iterator& operator++() {
      ++i_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator was = *this;
      ++i_;
      return was;
    }
    Iterator& operator--() {
      --i_;
      return *this;
    }
    Iterator& operator+=(difference_type n) {
      i_ += n;
      return *this;
    }
    Iterator operator+(difference_type n) const { return Iterator(line_, i_ + n); }
    difference_type operator-(const Iterator& o) const {
      return static_cast<difference_type>(i_ - o.i_);
    }
    char32_t operator[](difference_type n) const { return (*line_)[i_ + n]; }
    bool operator==(const Iterator& o) const { return i_ == o.i_; }
    bool operator!=(const Iterator& o) const { return i_ != o.i_; }
    bool operator<(const Iterator& o) const { return i_ < o.i_; }

   private:
    const LineChars* line_;
    size_t i_;
  };

  static constexpr size_t npos = std::u32string::npos;

  LineChars() : start_(0), size_(0), wide_(0), holds_(0) {}
  // A copy of `chars` put in the store.
  LineChars(const std::u32string& chars);  // NOLINT: lines are made from strings freely
  LineChars(const char32_t* chars, size_t count);
  LineChars(const char32_t* chars) : LineChars(std::u32string(chars)) {}  // NOLINT

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Whether the characters may hold a control character (tab and form
  // feed too), or box drawing or a private-use character: false means
  // they hold none, and the loops that look for those skip the line. Set
  // as the characters come into the store; a slice keeps its line's.
  bool MayHoldControls() const { return holds_ & kControls; }
  bool MayHoldBoxOrPrivateUse() const { return holds_ & kBoxOrPrivateUse; }
  char32_t operator[](size_t i) const {
    return wide_ ? g_char_store.wide[start_ + i]
                 : static_cast<char32_t>(g_char_store.narrow[start_ + i]);
  }
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size_); }
  size_t find(char32_t c, size_t from = 0) const;
  // Calls f(p, n) with the characters as they lie in the store (a pointer
  // to char16_t or to char32_t): the loops that run over every character
  // of a text read them so, with no test of the kind per character.
  template <typename F>
  auto WithChars(F f) const {
    if (wide_) return f(g_char_store.wide.data() + start_, static_cast<size_t>(size_));
    return f(g_char_store.narrow.data() + start_, static_cast<size_t>(size_));
  }
  // The characters from `from` on, `count` of them at most: the same store.
  LineChars Slice(size_t from, size_t count = npos) const;
  std::u32string str() const { return std::u32string(begin(), end()); }
  // Takes the place of these characters with `chars`; in place when they
  // fit where these are.
  void Replace(const std::u32string& chars);
  // Rewrites the characters where they lie: f(p, n) gets them as WithChars
  // does, may change them, and returns how many of the first it keeps.
  template <typename F>
  void Shorten(F f) {
    size_t kept = wide_ ? f(g_char_store.wide.data() + start_, static_cast<size_t>(size_))
                        : f(g_char_store.narrow.data() + start_, static_cast<size_t>(size_));
    size_ = static_cast<uint32_t>(kept);
    RecountKinds();
  }

  friend bool operator==(const LineChars& a, const LineChars& b);
  friend bool operator==(const LineChars& a, const std::u32string& b);

 private:
  friend class LineBuilder;
  void RecountKinds();
  enum Holds : uint32_t { kControls = 1, kBoxOrPrivateUse = 2 };  // as AddKinds sets them
  LineChars(uint32_t start, uint32_t size, bool wide, uint32_t holds)
      : start_(start), size_(size), wide_(wide), holds_(holds) {}
  uint32_t start_;
  // A line has fewer characters than the largest input has bytes (256 MB).
  uint32_t size_ : 29;
  uint32_t wide_ : 1;
  uint32_t holds_ : 2;  // Holds
};

inline bool operator==(const std::u32string& a, const LineChars& b) { return b == a; }
inline bool operator!=(const LineChars& a, const std::u32string& b) { return !(a == b); }

// What a line's characters hold, as LineChars tells it: whether one lies
// beyond the BMP, and LineChars::Holds.
struct CharKinds {
  bool beyond_bmp = false;
  uint32_t holds = 0;
};

// Printable ASCII, or any other character of the BMP but controls, box
// drawing and private use: most characters of most texts, which add
// nothing to a line's CharKinds. Inline: asked of every decoded character.
inline bool IsPlainChar(char32_t c) {
  return c - 0x20 < 0x5F || c - 0xA0 < 0x2460 || c - 0x2580 < 0xBA80 || c - 0xF900 < 0x0700;
}
// What one character adds to a line's CharKinds.
inline void AddKinds(char32_t c, CharKinds* kinds) {
  kinds->beyond_bmp |= c > 0xFFFF;
  if (c < 0x20 || c - 0x7F < 0x21) kinds->holds |= 1;  // C0 with tab, DEL, C1
  if (c - 0x2500 < 0x80 || c - 0xE000 < 0x1900 || c >= 0xF0000) kinds->holds |= 2;
}

// One line's characters appended to the store as they come, in pieces,
// without a string of their own in between.
class LineBuilder {
 public:
  void Append(const char32_t* chars, size_t count);
  // The same for characters whose kinds the caller found as it read them.
  void Append(const char32_t* chars, size_t count, CharKinds kinds);
  size_t size() const { return size_; }
  LineChars Finish();

 private:
  static constexpr size_t kNotStarted = static_cast<size_t>(-1);
  void Widen();
  size_t start_ = kNotStarted;  // in the narrow store, or the wide one once widened
  size_t size_ = 0;
  bool wide_ = false;
  uint32_t holds_ = 0;  // LineChars::Holds
};

}  // namespace makedoc
