// The terminal's answers to the width probe, or to the request behind the
// end of the pointer's reports, while they are awaited: from the request
// until as many as were asked for have come, or until kLateAnswerNs after
// their deadline has passed by the clock, whether anything is read meanwhile
// or not. Until then every cursor report that comes is an answer, whatever
// its row, and no key; after it, one of a key's form is a key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/time/clock.h"

namespace rumo {

// How long after the deadline for the answers a late one is still taken
// for one.
inline constexpr std::int64_t kLateAnswerNs = kNsPerSecond;

class AwaitedAnswers {
 public:
  // `count` answers, due by `due_ns`; those that came before are forgotten.
  void expect(std::size_t count, std::int64_t due_ns);
  // How many are still awaited at `now_ns`: none once the late time is over.
  std::size_t outstanding(std::int64_t now_ns) const { return now_ns < until_ns() ? outstanding_ : 0; }
  std::int64_t due_ns() const { return due_ns_; }
  // When none is awaited any more, however few came.
  std::int64_t until_ns() const { return due_ns_ + kLateAnswerNs; }
  // Moves the answers among `pending`, read at `now_ns`, out of it, keeping
  // every other byte in place; returns how many bytes are left.
  std::size_t take(std::span<unsigned char> pending, std::int64_t now_ns);
  // The columns the answers reported, in the order they came.
  const std::vector<int>& columns() const { return columns_; }

 private:
  std::size_t outstanding_ = 0;
  std::int64_t due_ns_ = 0;
  std::vector<int> columns_;
};

}  // namespace rumo
