#include "platform/screen/output_buffer.h"

#include <algorithm>

namespace rumo {

void OutputBuffer::append(std::string_view bytes) {
  if (bytes.size() > kCapacity - size_) {
    flush();
    if (bytes.size() > kCapacity) {
      write_fully(fd_, bytes, watcher_);
      return;
    }
  }
  std::ranges::copy(bytes, bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
  size_ += bytes.size();
}

void OutputBuffer::flush() {
  if (size_ == 0) return;
  // Emptied first, so that a watcher that ends the program and flushes on
  // its way out does not send the same bytes twice.
  const std::size_t size = size_;
  size_ = 0;
  write_fully(fd_, {bytes_.data(), size}, watcher_);
}

}  // namespace rumo
