// A text variable with a fixed capacity in bytes, stored inline.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace rumo {

// An assignment or append that does not fit whole leaves the text unchanged.
template <std::size_t Capacity>
class FixedText {
 public:
  std::string_view view() const { return {bytes_.data(), size_}; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  void clear() { size_ = 0; }

  void assign(std::string_view text) {
    if (text.size() > Capacity) return;
    text.copy(bytes_.data(), text.size());
    size_ = text.size();
  }

  void append(std::string_view text) {
    if (text.size() > Capacity - size_) return;
    text.copy(bytes_.data() + size_, text.size());
    size_ += text.size();
  }

  template <std::size_t Other>
  void assign(const FixedText<Other>& other) {
    assign(other.view());
  }

 private:
  std::array<char, Capacity> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace rumo
