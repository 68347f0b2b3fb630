// code_point_table.h — a value per Unicode code point, for look-ups made
// once per character of a text: blocks of 256 code points allocated when a
// text first uses one, so a Chinese text touches a few hundred KB, and a
// look-up is two indexings instead of a tree walk. Host side only.
#pragma once
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace makedoc {

template <class T>
class CodePointTable {
 public:
  static constexpr char32_t kCodePoints = 0x110000;

  // The value of c, T{} when never set (and for c beyond Unicode).
  T Get(char32_t c) const {
    if (c >= kCodePoints) return T{};
    const auto& block = blocks_[c >> 8];
    return block ? (*block)[c & 0xFF] : T{};
  }
  // Writable value of c; c must lie within Unicode.
  T& At(char32_t c) {
    auto& block = blocks_[c >> 8];
    if (!block) block = std::make_unique<std::array<T, 256>>();
    return (*block)[c & 0xFF];
  }

 private:
  std::vector<std::unique_ptr<std::array<T, 256>>> blocks_ =
      std::vector<std::unique_ptr<std::array<T, 256>>>(kCodePoints >> 8);
};

// A byte per Unicode code point, zero until written. The memory comes from
// calloc, which for a block this large maps pages the system zeroes as they
// are first touched: a text touches a few of them, where filling a vector
// touched all 272.
class CodePointBytes {
 public:
  static constexpr char32_t kCodePoints = 0x110000;
  CodePointBytes() : bytes_(static_cast<uint8_t*>(std::calloc(kCodePoints, 1))) {
    if (!bytes_) throw std::bad_alloc();
  }
  uint8_t& operator[](char32_t c) { return bytes_.get()[c]; }
  uint8_t operator[](char32_t c) const { return bytes_.get()[c]; }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, Free> bytes_;
};

}  // namespace makedoc
