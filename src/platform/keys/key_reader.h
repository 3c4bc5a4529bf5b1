// The bytes of an input descriptor, read once it is ready and kept until
// they have been parsed. The descriptor stays blocking: it is shared.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rumo {

class KeyReader {
 public:
  explicit KeyReader(int fd);
  KeyReader(const KeyReader&) = delete;
  KeyReader& operator=(const KeyReader&) = delete;

  int fd() const { return fd_; }
  // A pipe or file has ended: no more bytes will come, none is read again.
  bool at_end() const { return at_end_; }
  // Room for more bytes, and more may come.
  bool accepting() const { return !at_end_ && (begin_ > 0 || end_ < bytes_.size()); }
  // Reads what the descriptor, reported ready, holds; `now_ns` is when it
  // came. False when the terminal has hung up.
  bool read_ready(std::int64_t now_ns);
  // The descriptor was reported hung up: false for a terminal; anything
  // else is read to its end.
  bool hung_up(std::int64_t now_ns);
  // When the pending bytes last grew.
  std::int64_t last_arrival_ns() const { return last_arrival_ns_; }

  std::span<const unsigned char> pending() const { return {bytes_.data() + begin_, end_ - begin_}; }
  std::span<unsigned char> pending() { return {bytes_.data() + begin_, end_ - begin_}; }
  void consume(std::size_t count) { begin_ += count; }
  // Keeps the first `count` pending bytes only.
  void truncate(std::size_t count) { end_ = begin_ + count; }

 private:
  int fd_;
  bool terminal_;
  bool at_end_ = false;
  std::int64_t last_arrival_ns_ = 0;
  std::array<unsigned char, 4096> bytes_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace rumo
