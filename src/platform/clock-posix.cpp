/*
 * Reads and sleeps on CLOCK_MONOTONIC in nanoseconds, so that a deadline reckoned from the one
 * suits the other, and splits local wall time into date and time fields from a cached `tm`.
 */
#include <sys/prctl.h>
#include <time.h>

#include <cerrno>

#include "platform/clock.h"

namespace rumo {
std::int64_t monotonic_now_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The deadline is absolute, so waiting again after a signal does not lengthen the wait. False
// means a signal cut it short; 2,500,000,000 becomes 2 s and 500,000,000 ns.
bool sleep_until_ns(std::int64_t deadline_ns) {
  timespec until{};
  until.tv_sec = static_cast<time_t>(deadline_ns / 1'000'000'000);
  until.tv_nsec = static_cast<long>(deadline_ns % 1'000'000'000);
  return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != EINTR;
}

void allow_timer_slack_ns(std::int64_t slack_ns) { prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(slack_ns)); }

// Converts only when the second has changed, in either direction, so a clock set back refreshes
// the fields too.
const tm& LocalClock::now() {
  const time_t second = time(nullptr);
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
  // tm_wday counts from Sunday as 0, so Sunday is 1 here and Saturday 7.
  fields.weekday = static_cast<std::uint16_t>(now.tm_wday + 1);
}

void LocalClock::read_time(ClockFields& fields) {
  const tm& now = this->now();
  fields.hour = static_cast<std::uint16_t>(now.tm_hour);
  fields.minute = static_cast<std::uint16_t>(now.tm_min);
  fields.second = static_cast<std::uint16_t>(now.tm_sec);
}

}  // namespace rumo
