// For the scene's tests: a scene on the fake platform with the rider at its
// home position, the figure's part of the screen as text, and the screen
// writes of the log with the cells they began at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/fakes/fake_platform.h"
#include "scene/scene.h"

namespace rumo {

struct SceneAtHome {
  SceneAtHome() {
    scene.rider_row = kHomeRow;
    scene.rider_col = kHomeCol;
  }

  FakePlatform platform;
  Scene scene{platform};
};

// Columns 33 to 49 of the rows, where the figure stands, each with its
// trailing blanks removed and ended by "|\n".
inline std::string figure_rows(const FakePlatform& platform, int from, int to) {
  std::string rows;
  for (int row = from; row <= to; ++row) {
    std::string text = platform.text_at(row, 33, 17);
    text.erase(text.find_last_not_of(' ') + 1);
    rows += text + "|\n";
  }
  return rows;
}

// A screen write, with the cell it began at and the ticks performed before it.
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
      if (entry.op == FakePlatform::Op::kTick) ++tick_;
      if (entry.op == FakePlatform::Op::kBiosWrite) writes.push_back({tick_, entry.row, entry.col, entry.text});
    }
    return writes;
  }

 private:
  std::size_t next_ = 0;
  std::uint64_t tick_ = 0;
};

inline std::vector<PositionedWrite> positioned_writes(const std::vector<FakePlatform::Entry>& log) {
  return WriteTracker().take(log);
}

}  // namespace rumo
