// The bytes of an input descriptor, read once it is ready and kept until
// they have been parsed. Nothing here changes the descriptor's flags: a
// shared one stays blocking, and is read only when it is ready. What is not
// read stays in the descriptor for whoever reads it next.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rumo {

enum class ReadResult {
  kRead,    // bytes came, or the input has ended
  kHungUp,  // the terminal has hung up
  kFailed,  // the read failed; error() says why
};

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
  // Reads at most `most` of what the descriptor, reported ready, holds;
  // `now_ns` is when it came.
  ReadResult read_ready(std::int64_t now_ns, std::size_t most);
  // The descriptor was reported hung up: so it is for a terminal; anything
  // else is read on, at most `most` bytes at a time, to its end.
  ReadResult hung_up(std::int64_t now_ns, std::size_t most);
  int error() const { return error_; }
  // How many bytes the descriptor holds that have not been read yet.
  int unread() const;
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
  int error_ = 0;
  std::int64_t last_arrival_ns_ = 0;
  std::array<unsigned char, 4096> bytes_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace rumo
