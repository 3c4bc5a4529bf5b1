// Finds every occurrence of a byte pattern in a stream that arrives in pieces,
// with the arrival time of the piece that completed each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rumo::testing {

struct Hit {
  double time;         // arrival of the read that completed the pattern
  std::size_t offset;  // where the pattern begins in the stream
};

class PatternWatch {
 public:
  explicit PatternWatch(std::string pattern) : pattern_(std::move(pattern)) {}
  void feed(std::string_view chunk, std::size_t chunk_offset, double time);
  const std::string& pattern() const { return pattern_; }
  const std::vector<Hit>& hits() const { return hits_; }
  // The first hit that begins at or after offset, or nullptr.
  const Hit* first_from(std::size_t offset) const;

 private:
  std::string pattern_;
  std::string tail_;  // the last pattern_.size() - 1 bytes seen
  std::vector<Hit> hits_;
};

}  // namespace rumo::testing
