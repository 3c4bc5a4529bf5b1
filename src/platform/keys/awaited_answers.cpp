/*
 * Counts the awaited reports down as they are cut out of the input, and gathers their columns over
 * as many reads as they take.
 */
#include "platform/keys/awaited_answers.h"

#include "platform/keys/key_parser.h"

namespace rumo {

void AwaitedAnswers::expect(std::size_t count, std::int64_t due_ns) {
  outstanding_ = count;
  due_ns_ = due_ns;
  columns_.clear();
  columns_.reserve(count);
}

std::size_t AwaitedAnswers::take(std::span<unsigned char> pending, std::int64_t now_ns) {
  if (outstanding(now_ns) == 0) return pending.size();
  // columns_ still holds earlier reads' answers, so only its growth is subtracted.
  const std::size_t before = columns_.size();
  const std::size_t left = take_cursor_reports(pending, columns_, outstanding_);
  outstanding_ -= columns_.size() - before;
  return left;
}

}  // namespace rumo
