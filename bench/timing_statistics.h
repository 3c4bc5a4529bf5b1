// Statistics over arrival times of a paced program's output.
#pragma once

#include <cmath>
#include <span>
#include <vector>

namespace rumo_bench {

// NaN values are left out; NaN when none is left.
double median(std::vector<double> values);
// The nearest-rank percentile, p from 0 to 100.
double percentile(std::vector<double> values, double p);

struct TickPeriodFigures {
  std::size_t intervals = 0;
  double mean_period = NAN;         // seconds: the intervals' sum over the periods they span
  double mean_abs_deviation = NAN;  // seconds from the nearest whole number of periods
  double p99_abs_deviation = NAN;
};

// arrival_times: of output that keeps to the grid of the period, flushed
// once per tick, so that each interval between two of them spans a whole
// number of periods. Reads less than merge_gap apart belong to one flush.
TickPeriodFigures tick_period_figures(std::span<const double> arrival_times, double period, double merge_gap = 0.001);

}  // namespace rumo_bench
