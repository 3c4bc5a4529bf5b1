// How often the whole window is written over, so that what another program
// wrote to the terminal meanwhile (a message, a clear, the cursor shown)
// goes: every kRepairIntervalTicks ticks, with the first frame after them
// that changes the screen anyway, so that it costs no write and no wake-up
// of its own.
#pragma once

#include <cstdint>

namespace rumo {

// 55 s at the default pace: with the longest wait for a frame that changes
// the screen, about four seconds in a window that shows the whole picture,
// what another program wrote is gone within a pass of the choreography
// (3,572 ticks), and a pass holds one repair, two at most.
inline constexpr std::uint32_t kRepairIntervalTicks = 3300;

class RepairSchedule {
 public:
  // A tick has ended: whether the window is due to be written over.
  bool tick_ended() {
    if (++ticks_ < kRepairIntervalTicks) return false;
    ticks_ = 0;
    return true;
  }

 private:
  std::uint32_t ticks_ = 0;
};

}  // namespace rumo
