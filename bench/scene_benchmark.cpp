// The scene's hot paths in process, against a platform that draws nothing:
// a whole pass of the choreography, one tick, one ride step. Allocations per
// iteration are reported as a counter; the tick and the ride step must show 0.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "allocation_counter.h"
#include "counting_platform.h"
#include "encoded_size.h"
#include "scene/scene.h"

namespace rumo_bench {
namespace {

constexpr std::uint64_t kTicksPerPass = 3572;

void start_scene(rumo::Scene& scene) {
  scene.setup_scene();
  scene.rider_row = 7;
  scene.rider_col = 36;
}

void report_allocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocations"] = benchmark::Counter(static_cast<double>(allocations_so_far() - before),
                                                     benchmark::Counter::kAvgIterations);
}

// One whole pass from a fresh scene; also gives the bytes the screen
// operations of a pass require, for comparison with what reaches a terminal.
void BM_Pass(benchmark::State& state) {
  std::uint64_t required = 0;
  for (auto _ : state) {
    CountingPlatform platform(utf8_encoded_size);
    platform.end_after_ticks(kTicksPerPass);
    rumo::Scene scene(platform);
    start_scene(scene);
    const std::uint64_t setup = platform.required_bytes();
    try {
      scene.choreography();
    } catch (const TickLimitReached&) {
    }
    required = platform.required_bytes() - setup;
  }
  state.counters["required_bytes_per_pass"] = static_cast<double>(required);
  state.counters["ticks_per_second"] =
      benchmark::Counter(static_cast<double>(kTicksPerPass), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Pass)->Unit(benchmark::kMillisecond);

void BM_Tick(benchmark::State& state) {
  CountingPlatform platform(utf8_encoded_size);
  rumo::Scene scene(platform);
  start_scene(scene);
  scene.tick();  // the first tick writes the clock line
  const std::uint64_t before = allocations_so_far();
  for (auto _ : state) scene.tick();
  report_allocations(state, before);
}
BENCHMARK(BM_Tick);

void BM_RideStep(benchmark::State& state) {
  CountingPlatform platform(utf8_encoded_size);
  rumo::Scene scene(platform);
  start_scene(scene);
  scene.ride_step();
  const std::uint64_t before = allocations_so_far();
  for (auto _ : state) scene.ride_step();
  report_allocations(state, before);
}
BENCHMARK(BM_RideStep);

}  // namespace
}  // namespace rumo_bench

BENCHMARK_MAIN();
