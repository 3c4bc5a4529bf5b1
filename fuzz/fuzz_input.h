// What every fuzz target shares: the input in a heap block of exactly its
// size, so that AddressSanitizer catches a read one past the end, and the
// check of an invariant.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

namespace rumo::fuzz {

class HeapCopy {
 public:
  HeapCopy(const unsigned char* data, std::size_t size) : bytes_(std::make_unique<unsigned char[]>(size)), size_(size) {
    std::copy_n(data, size, bytes_.get());
  }
  std::span<unsigned char> bytes() { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t size_;
};

// A broken invariant is a crash, which libFuzzer reports and keeps the input of.
inline void require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

}  // namespace rumo::fuzz
