/*
 * Reduces arrival times to a few figures: reads are merged into flushes, and the intervals between
 * flushes are compared with whole numbers of periods.
 */
#include "timing_statistics.h"

#include <algorithm>
#include <cmath>

namespace rumo_bench {

double median(std::vector<double> values) {
  // NaN has no place in an ordering, so it must go before std::sort.
  std::erase_if(values, [](double value) { return std::isnan(value); });
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 == 1 ? values[half] : (values[half - 1] + values[half]) / 2;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  // For 50 values and p = 99 the rank is ceil(49.5) = 50, index 49. The clamp turns the rank 0 of
  // p = 0 into 1.
  auto rank = static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

TickPeriodFigures tick_period_figures(std::span<const double> arrival_times, double period, double merge_gap) {
  std::vector<double> flushes;
  for (double time : arrival_times) {
    // The gap is measured from the flush's first read, not from the latest one.
    if (flushes.empty() || time - flushes.back() >= merge_gap) flushes.push_back(time);
  }
  TickPeriodFigures figures;
  if (flushes.size() < 2) return figures;
  std::vector<double> deviations;
  double spanned = 0;
  double total = 0;
  for (std::size_t i = 1; i < flushes.size(); ++i) {
    const double interval = flushes[i] - flushes[i - 1];
    // With a period of 16.7 ms, an interval of 34 ms counts as 2 periods, 0.6 ms off. At least one
    // period keeps the divisor spanned above zero.
    const double periods = std::max(1.0, std::round(interval / period));
    deviations.push_back(std::fabs(interval - periods * period));
    spanned += periods;
    total += interval;
  }
  figures.intervals = deviations.size();
  figures.mean_period = total / spanned;
  double sum = 0;
  for (double deviation : deviations) sum += deviation;
  figures.mean_abs_deviation = sum / static_cast<double>(deviations.size());
  figures.p99_abs_deviation = percentile(std::move(deviations), 99);
  return figures;
}

}  // namespace rumo_bench
