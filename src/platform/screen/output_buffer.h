// The bytes bound for one file descriptor, held until they are sent.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace rumo {

class OutputBuffer {
 public:
  // Room held from the start, so that the ticks' drawing never allocates;
  // only a larger burst (a repaint of a large window) makes it grow.
  static constexpr std::size_t kReserved = 16 * 1024;

  explicit OutputBuffer(std::size_t reserved = kReserved) { bytes_.reserve(reserved); }
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  bool empty() const { return sent_ == bytes_.size(); }
  // Bytes go out in the order they were appended.
  void append(std::string_view bytes) { bytes_.append(bytes); }
  // Marks the end of what was appended so far, for marked_out() to tell
  // whether all of it has gone out; a new mark replaces the last one.
  void mark();
  // Async-signal-safe: every byte up to the mark has gone out. False once
  // the mark was dropped unsent by clear(), and before any mark.
  bool marked_out() const { return mark_ == kMarkOut || mark_ == kMarkHanded; }
  std::string_view pending() const { return std::string_view(bytes_).substr(sent_); }
  // The first `count` pending bytes are handed to a write: until consume()
  // tells how many went, they count as out for marked_out(), since a signal
  // may end the program before the write has returned.
  void hand_over(std::size_t count);
  // The first `count` pending bytes have gone out; 0 after a write that
  // took none.
  void consume(std::size_t count);
  void clear();
  // Drops what is pending past the mark while the mark is still to go out,
  // and all of it otherwise.
  void drop_past_mark();
  std::size_t pending_size() const { return bytes_.size() - sent_; }
  // Drops what was appended after the first `size` bytes still pending,
  // none of it marked.
  void truncate(std::size_t size) { bytes_.resize(sent_ + size); }

 private:
  enum : sig_atomic_t { kNoMark, kMarkPending, kMarkHanded, kMarkOut };

  std::string bytes_;
  std::size_t sent_ = 0;
  std::size_t mark_at_ = 0;  // with kMarkPending or kMarkHanded: where the mark stands in bytes_
  volatile sig_atomic_t mark_ = kNoMark;
};

}  // namespace rumo
