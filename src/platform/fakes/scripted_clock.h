// A scripted clock for tests: time moves only when a test moves it or when
// a wait would sleep, and scripted events run as it passes their times.
// Nothing sleeps.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "platform/time/clock.h"

namespace rumo {

class ScriptedClock final : public Clock {
 public:
  // The wall clock runs with the monotonic one from `wall` on.
  explicit ScriptedClock(WallTime wall = kDefaultWall) : wall_start_(wall) {}
  ~ScriptedClock() override;
  ScriptedClock(const ScriptedClock&) = delete;
  ScriptedClock& operator=(const ScriptedClock&) = delete;

  // Runs `event` when the monotonic clock reaches `at_ns`; events at the
  // same time run in the order they were scripted.
  void at(std::int64_t at_ns, std::function<void()> event);

  // At `at_ns` the wall clock steps by `by_ns`, as when it is set, or moved
  // on by a resume from suspend, and says so as the real clock does.
  void step_wall(std::int64_t at_ns, std::int64_t by_ns);

  std::int64_t monotonic_ns() override { return now_ns_; }
  WallTime wall_time() override;
  std::int64_t sleep_allowance_ns(std::int64_t) override { return 0; }
  bool reached(std::int64_t deadline_ns) override;
  int wall_steps_fd() override { return steps_fd_; }
  bool take_wall_step() override;

  // 2026-12-21 10:07:30.25 UTC: a quarter of a second into a wall-clock second.
  static constexpr WallTime kDefaultWall = {1'797'847'650, 250'000'000};
  // The monotonic clock starts here.
  static constexpr std::int64_t kStartNs = 1'000 * kNsPerSecond;

 private:
  // Moves the clock on to `ns`, running the events on the way.
  void advance_to(std::int64_t ns);

  std::int64_t now_ns_ = kStartNs;
  WallTime wall_start_;
  std::int64_t wall_steps_ns_ = 0;
  // Made with the first step scripted; readable after a step.
  int steps_fd_ = -1;
  std::multimap<std::int64_t, std::function<void()>> events_;
};

}  // namespace rumo
