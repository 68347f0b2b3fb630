// code_point_table.h — a value per Unicode code point, for look-ups made
// once per character of a text: one array of every code point, whose pages
// the system hands out zeroed as they are first touched, so a Chinese text
// touches a few hundred KB of it, and a look-up is one indexing. Host side
// only.
#pragma once
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

namespace makedoc {

// Memory of `bytes` that reads as zeros, mapped, not filled: only the pages
// written count.
class ZeroedPages {
 public:
  explicit ZeroedPages(size_t bytes) : bytes_(bytes) {
    void* map = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::bad_alloc();
    data_ = map;
  }
  ~ZeroedPages() {
    if (data_) munmap(data_, bytes_);
  }
  ZeroedPages(ZeroedPages&& other) noexcept : data_(other.data_), bytes_(other.bytes_) {
    other.data_ = nullptr;
  }
  ZeroedPages& operator=(ZeroedPages&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(bytes_, other.bytes_);
    return *this;
  }
  void* Data() const { return data_; }

 private:
  void* data_ = nullptr;
  size_t bytes_;
};

// A value per code point, T{} until set; T is one whose zero bytes are T{}
// (a number, a flag, a pointer).
template <class T>
class CodePointTable {
  static_assert(std::is_trivially_copyable<T>::value, "a value of plain bytes");

 public:
  static constexpr char32_t kCodePoints = 0x110000;

  // The value of c, T{} when never set (and for c beyond Unicode).
  T Get(char32_t c) const { return c < kCodePoints ? Values()[c] : T{}; }
  // Writable value of c; c must lie within Unicode.
  T& At(char32_t c) { return Values()[c]; }

 private:
  T* Values() const { return static_cast<T*>(pages_.Data()); }
  ZeroedPages pages_{kCodePoints * sizeof(T)};
};

// A byte per code point, zero until written.
class CodePointBytes {
 public:
  static constexpr char32_t kCodePoints = 0x110000;
  uint8_t& operator[](char32_t c) { return Bytes()[c]; }
  uint8_t operator[](char32_t c) const { return Bytes()[c]; }

 private:
  uint8_t* Bytes() const { return static_cast<uint8_t*>(pages_.Data()); }
  ZeroedPages pages_{kCodePoints};
};

}  // namespace makedoc
