// Counts every call of the global operator new in the program it is linked
// into, so that a benchmark can show that a path allocates nothing.
#pragma once

#include <cstdint>

namespace rumo_bench {

std::uint64_t allocations_so_far();

}  // namespace rumo_bench
