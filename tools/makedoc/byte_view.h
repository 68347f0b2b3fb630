// byte_view.h — the bytes of an input wherever they are held (a vector, a
// mapped file), as the decoding stages read them. Host side only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace makedoc {

struct ByteView {
  ByteView(const uint8_t* bytes, size_t count) : data_(bytes), size_(count) {}
  ByteView(const std::vector<uint8_t>& bytes) : data_(bytes.data()), size_(bytes.size()) {}
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  const uint8_t* begin() const { return data_; }
  const uint8_t* end() const { return data_ + size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace makedoc
