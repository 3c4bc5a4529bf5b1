#include "platform/screen/output_buffer.h"

namespace rumo {

void OutputBuffer::consume(std::size_t count) {
  sent_ += count;
  if (sent_ >= bytes_.size()) clear();
}

void OutputBuffer::clear() {
  bytes_.clear();
  sent_ = 0;
}

}  // namespace rumo
