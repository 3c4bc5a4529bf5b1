// The peer that rumo's paced figures are judged against, run beside it on a
// pty of its own, so that the machine's load weighs on both alike.
//
//   sleep_loop TICKS_PER_SECOND
//
// Writes one byte a tick on an absolute schedule from its start, and does
// nothing else: the bare cost of a paced tick. With 0 it writes nothing and
// sleeps until a signal ends it, as little as a program linked like rumo can be.
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <system_error>

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

void sleep_until(const timespec& due) {
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view text = argc == 2 ? argv[1] : "";
  std::uint32_t ticks_per_second = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ticks_per_second);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
    std::fputs("usage: sleep_loop TICKS_PER_SECOND\n", stderr);
    return 2;
  }
  if (ticks_per_second == 0) {
    for (;;) pause();
  }
  const std::int64_t period_ns = kNanosecondsPerSecond / ticks_per_second;
  timespec due{};
  clock_gettime(CLOCK_MONOTONIC, &due);
  for (;;) {
    if (write(STDOUT_FILENO, ".", 1) < 0) return 1;
    const std::int64_t next_ns = due.tv_nsec + period_ns;
    due.tv_sec += next_ns / kNanosecondsPerSecond;
    due.tv_nsec = next_ns % kNanosecondsPerSecond;
    sleep_until(due);
  }
}
