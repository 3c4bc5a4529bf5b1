// Tells of a step of the wall clock: set by hand or by a time service, or
// moved on by a resume from suspend, which the monotonic clock sleeps
// through. A timer on the wall clock that the kernel cancels at any such
// step, and that never expires otherwise.
#pragma once

namespace rumo {

class WallClockSteps {
 public:
  WallClockSteps() = default;
  ~WallClockSteps();
  WallClockSteps(const WallClockSteps&) = delete;
  WallClockSteps& operator=(const WallClockSteps&) = delete;

  // Readable once the wall clock has stepped; below 0 where the system
  // cannot tell. The timer is set at the first call, by the first wait.
  int fd();
  // Whether it has stepped since the last call; watches for the next step.
  bool take();

 private:
  void arm();

  int fd_ = -1;
  bool opened_ = false;
};

}  // namespace rumo
