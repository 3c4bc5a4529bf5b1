/*
 * Reads the kernel's clocks and turns wall time into local date and time fields. Monotonic
 * readings go through one helper, so a deadline and the sleep left until it share a time base.
 * LocalClock keeps the last second it converted; read_date and read_time both go through it, so
 * the pair costs one localtime_r call unless the second changes between them.
 */
#include "platform/time/clock.h"

#include <sys/prctl.h>
#include <time.h>

#include <algorithm>

namespace rumo {
namespace {

std::int64_t now_ns(clockid_t id) {
  timespec now{};
  clock_gettime(id, &now);
  return static_cast<std::int64_t>(now.tv_sec) * kNsPerSecond + now.tv_nsec;
}

}  // namespace

// Division truncates toward zero, so a negative remainder borrows a second: 0 s and -1'250'000'000
// ns give carry -1 and rest -250'000'000, then -2 and 750'000'000.
WallTime WallTime::normalized(std::int64_t seconds, std::int64_t ns) {
  std::int64_t carry = ns / kNsPerSecond;
  std::int64_t rest = ns % kNsPerSecond;
  if (rest < 0) {
    --carry;
    rest += kNsPerSecond;
  }
  return {seconds + carry, rest};
}

std::int64_t monotonic_now_ns() { return now_ns(CLOCK_MONOTONIC); }

std::int64_t RealClock::monotonic_ns() { return monotonic_now_ns(); }

WallTime RealClock::wall_time() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The nanoseconds come within their second.
  return {now.tv_sec, now.tv_nsec};
}

std::int64_t RealClock::sleep_allowance_ns(std::int64_t deadline_ns) {
  return std::max<std::int64_t>(0, deadline_ns - monotonic_ns());
}

void allow_timer_slack_ns(std::int64_t slack_ns) { prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack_ns)); }

const tm& LocalClock::now() {
  const WallTime wall = clock_.wall_time();
  // The lead is added before the nanoseconds are dropped: 5.9 s read 200 ms ahead is second 6.
  const auto second = static_cast<time_t>(
      ahead_ns_ == 0 ? wall.seconds : WallTime::normalized(wall.seconds, wall.ns + ahead_ns_).seconds);
  // An empty second_ equals no value, so the first call converts.
  if (second != second_) {
    localtime_r(&second, &fields_);
    second_ = second;
  }
  return fields_;
}

void LocalClock::read_date(ClockFields& fields) {
  const tm& now = this->now();
  fields.year = static_cast<std::uint16_t>(now.tm_year + 1900);
  fields.month = static_cast<std::uint16_t>(now.tm_mon + 1);
  fields.day = static_cast<std::uint16_t>(now.tm_mday);
  fields.weekday = static_cast<std::uint16_t>(now.tm_wday + 1);
}

void LocalClock::read_time(ClockFields& fields) {
  const tm& now = this->now();
  fields.hour = static_cast<std::uint16_t>(now.tm_hour);
  fields.minute = static_cast<std::uint16_t>(now.tm_min);
  fields.second = static_cast<std::uint16_t>(now.tm_sec);
}

}  // namespace rumo
