// The bytes of an input descriptor, read without waiting and kept until
// they have been parsed. The descriptor stays blocking: it is shared.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace rumo {

class KeyReader {
 public:
  explicit KeyReader(int fd);
  KeyReader(const KeyReader&) = delete;
  KeyReader& operator=(const KeyReader&) = delete;

  int fd() const { return fd_; }
  bool is_terminal() const { return terminal_; }
  // A pipe or file has ended: no more bytes will come, none is read again.
  bool at_end() const { return at_end_; }
  // Reads what is waiting, waiting at most `timeout_ms` for it to come.
  // False when the terminal has hung up.
  bool fill(int timeout_ms);

  std::span<const unsigned char> pending() const { return {bytes_.data() + begin_, end_ - begin_}; }
  std::span<unsigned char> pending() { return {bytes_.data() + begin_, end_ - begin_}; }
  void consume(std::size_t count) { begin_ += count; }
  // Keeps the first `count` pending bytes only.
  void truncate(std::size_t count) { end_ = begin_ + count; }

 private:
  int fd_;
  bool terminal_;
  bool at_end_ = false;
  std::array<unsigned char, 4096> bytes_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace rumo
