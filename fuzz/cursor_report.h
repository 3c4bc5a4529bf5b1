// The bounds of a cursor report, ESC "[" row ";" col "R", as the key parser
// takes one.
#pragma once

#include <cstddef>

namespace rumo::fuzz {

// A report's numbers are held there, far beyond any screen, so that none overflows.
inline constexpr int kLargestReportNumber = 100000;
// Each number one digit at least.
inline constexpr std::size_t kShortestReport = 6;

}  // namespace rumo::fuzz
