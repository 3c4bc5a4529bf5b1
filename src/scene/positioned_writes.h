// For tests: the screen writes of a fake platform's log, each with the cell
// it began at and the number of ticks performed before it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fake_platform.h"

namespace rumo {

struct PositionedWrite {
  std::uint64_t tick;
  int row;
  int col;
  std::string text;
};

class WriteTracker {
 public:
  // Takes the entries of the log that arrived since the last call.
  std::vector<PositionedWrite> take(const std::vector<FakePlatform::Entry>& log) {
    std::vector<PositionedWrite> writes;
    for (; next_ < log.size(); ++next_) {
      const FakePlatform::Entry& entry = log[next_];
      switch (entry.op) {
        case FakePlatform::Op::kTick:
          ++tick_;
          break;
        case FakePlatform::Op::kBiosLocate:
        case FakePlatform::Op::kConsoleLocate:
          row_ = entry.row;
          col_ = entry.col;
          break;
        case FakePlatform::Op::kBiosWrite:
          writes.push_back({tick_, row_, col_, entry.text});
          col_ += static_cast<int>(entry.text.size());
          break;
        default:
          break;
      }
    }
    return writes;
  }

 private:
  std::size_t next_ = 0;
  std::uint64_t tick_ = 0;
  int row_ = 1;
  int col_ = 1;
};

inline std::vector<PositionedWrite> positioned_writes(const std::vector<FakePlatform::Entry>& log) {
  return WriteTracker().take(log);
}

}  // namespace rumo
