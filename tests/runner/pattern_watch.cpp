/*
 * Searches each chunk joined to the tail of the one before, so chunks must be fed in stream order
 * without gaps.
 */
#include "pattern_watch.h"

#include <algorithm>

namespace rumo::testing {

void PatternWatch::feed(std::string_view chunk, std::size_t chunk_offset, double time) {
  std::string window = tail_;
  window.append(chunk);
  const std::size_t window_offset = chunk_offset - tail_.size();
  for (std::size_t at = window.find(pattern_); at != std::string::npos; at = window.find(pattern_, at + 1)) {
    hits_.push_back({time, window_offset + at});
  }
  // One byte short of the pattern, so a split match completes with the next chunk and a finished
  // one is not counted twice.
  const std::size_t keep = std::min(window.size(), pattern_.size() - 1);
  tail_ = window.substr(window.size() - keep);
}

const Hit* PatternWatch::first_from(std::size_t offset) const {
  for (const Hit& hit : hits_) {
    if (hit.offset >= offset) return &hit;
  }
  return nullptr;
}

}  // namespace rumo::testing
