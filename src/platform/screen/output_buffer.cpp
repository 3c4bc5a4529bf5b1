/*
 * Keeps count of the bytes sent and moves the mark between pending, handed and out as writes start
 * and return.
 */
#include "platform/screen/output_buffer.h"

#include <atomic>

namespace rumo {

void OutputBuffer::mark() {
  mark_at_ = bytes_.size();
  // Kept in this order for a handler, as the compiler need not keep it.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  // With nothing pending there is nothing to wait for, so the mark is out at once.
  mark_ = mark_at_ == sent_ ? kMarkOut : kMarkPending;
}

void OutputBuffer::hand_over(std::size_t count) {
  if (mark_ == kMarkPending && sent_ + count >= mark_at_) mark_ = kMarkHanded;
}

void OutputBuffer::consume(std::size_t count) {
  sent_ += count;
  // A write that took less than it was handed puts the mark back to pending.
  if (mark_ == kMarkPending || mark_ == kMarkHanded) mark_ = sent_ >= mark_at_ ? kMarkOut : kMarkPending;
  if (sent_ >= bytes_.size()) {
    bytes_.clear();
    sent_ = 0;
  }
}

void OutputBuffer::clear() {
  if (mark_ == kMarkPending || mark_ == kMarkHanded) mark_ = kNoMark;
  bytes_.clear();
  sent_ = 0;
}

void OutputBuffer::drop_past_mark() {
  if (mark_ == kMarkPending) {
    bytes_.resize(mark_at_);
  } else {
    clear();
  }
}

}  // namespace rumo
