// The scene's hot paths in process, on a platform without a terminal: a whole
// pass of the choreography, one tick, one ride step, and one bios_write of a
// figure line with its encoding. Allocations per iteration are reported as a
// counter; the tick and the ride step must show 0.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "allocation_counter.h"
#include "scene/choreography.h"
#include "scene/figure_lines.h"
#include "scene/scene.h"
#include "screenless_platform.h"

namespace rumo_bench {
namespace {

// Closes the descriptor it holds.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// As the entry point leaves it, before the choreography.
void start_scene(rumo::Scene& scene) {
  scene.setup_scene();
  scene.rider_row = rumo::kHomeRow;
  scene.rider_col = rumo::kHomeCol;
}

void report_allocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocations"] =
      benchmark::Counter(static_cast<double>(allocations_so_far() - before), benchmark::Counter::kAvgIterations);
}

// One whole pass from a freshly set-up scene. The bytes its screen
// operations require, setup left out, are what a terminal should receive per
// pass: the screen is a memory file, its size the count.
void BM_Pass(benchmark::State& state) {
  Descriptor screen(memfd_create("rumo-screen", 0));
  ScreenlessPlatform platform(screen.get());
  off_t required = 0;
  for (auto _ : state) {
    if (ftruncate(screen.get(), 0) != 0) {
      state.SkipWithError("the screen file cannot be emptied");
      break;
    }
    lseek(screen.get(), 0, SEEK_SET);
    rumo::Scene scene(platform);
    start_scene(scene);
    platform.flush();
    const off_t setup = lseek(screen.get(), 0, SEEK_CUR);
    platform.end_after_ticks(platform.ticks() + rumo::kTicksPerPass);
    try {
      scene.choreography();
    } catch (const TickLimitReached&) {
    }
    platform.flush();
    required = lseek(screen.get(), 0, SEEK_CUR) - setup;
  }
  state.counters["required_bytes_per_pass"] = static_cast<double>(required);
  state.counters["ticks_per_second"] =
      benchmark::Counter(static_cast<double>(rumo::kTicksPerPass), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Pass)->Unit(benchmark::kMillisecond);

// One call first: it converts the characters and writes the clock line.
template <typename Step>
void measure_scene_step(benchmark::State& state, Step step) {
  Descriptor screen(open("/dev/null", O_WRONLY));
  ScreenlessPlatform platform(screen.get());
  rumo::Scene scene(platform);
  start_scene(scene);
  step(scene);
  const std::uint64_t before = allocations_so_far();
  for (auto _ : state) step(scene);
  report_allocations(state, before);
}

void BM_Tick(benchmark::State& state) {
  measure_scene_step(state, [](rumo::Scene& scene) { scene.tick(); });
}
BENCHMARK(BM_Tick);

void BM_RideStep(benchmark::State& state) {
  measure_scene_step(state, [](rumo::Scene& scene) { scene.ride_step(); });
}
BENCHMARK(BM_RideStep);

// "  ＜■＞  ": three double-byte characters, each padded with a blank.
void BM_BiosWriteFigureLine(benchmark::State& state) {
  Descriptor screen(open("/dev/null", O_WRONLY));
  ScreenlessPlatform platform(screen.get());
  platform.bios_write(rumo::kRideLegsLine);
  const std::uint64_t before = allocations_so_far();
  for (auto _ : state) platform.bios_write(rumo::kRideLegsLine);
  report_allocations(state, before);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * rumo::kRideLegsLine.size()));
}
BENCHMARK(BM_BiosWriteFigureLine);

}  // namespace
}  // namespace rumo_bench

BENCHMARK_MAIN();
