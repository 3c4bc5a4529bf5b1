// The record that the call counter, preloaded into rumo, keeps of its calls
// in a file that rumo and the bench both map: every write, with the ppoll
// calls and the voluntary context switches before it. Counted inside rumo, so
// that neither a tracer's slowness nor the bench's reading can move it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace rumo_bench {

// The environment variable that names the file; without it nothing is kept.
inline constexpr char kCallLogVariable[] = "RUMO_BENCH_CALL_LOG";

struct WriteRecord {
  std::int32_t fd;
  std::int64_t result;           // as write returned it
  std::uint64_t ppolls_before;   // ppoll calls before this write began
  std::int64_t switches_before;  // voluntary context switches before it began
};

struct CallLog {
  // More than the writes of a run of a few minutes; those past it are lost,
  // and `writes` tells that they were.
  static constexpr std::size_t kCapacity = 1 << 15;

  std::atomic<std::uint64_t> ppolls;
  std::atomic<std::uint64_t> writes;  // records begun
  WriteRecord records[kCapacity];
};

static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the counter runs in signal handlers too");

}  // namespace rumo_bench
