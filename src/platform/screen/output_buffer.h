// The bytes bound for one file descriptor, held until the next flush.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/process/fd_io.h"

namespace rumo {

class OutputBuffer {
 public:
  static constexpr std::size_t kCapacity = 16 * 1024;

  OutputBuffer(int fd, WriteWatcher* watcher) : fd_(fd), watcher_(watcher) {}
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  bool empty() const { return size_ == 0; }
  // Bytes go out in the order they were appended; what does not fit is sent
  // on at once, after what was held.
  void append(std::string_view bytes);
  // An empty buffer makes no write.
  void flush();

 private:
  int fd_;
  WriteWatcher* watcher_;
  std::array<char, kCapacity> bytes_;
  std::size_t size_ = 0;
};

}  // namespace rumo
