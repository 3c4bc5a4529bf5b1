/*
 * Collects finished text cells row by row and prints them as left-aligned columns, with the notes
 * below. The verdict is fixed when a row is added, and both the printout and the overall check
 * read that stored text. Printing goes over the rows twice, first to measure and then to write.
 */
#include "result_table.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace rumo_bench {
namespace {

constexpr const char* kFailed = "FAIL";

}  // namespace

void ResultTable::add(std::string figure, std::string measure, std::string value, std::string target,
                      std::optional<bool> passed) {
  // An empty optional becomes "-", which all_passed() does not count as a failure.
  std::string result = !passed ? "-" : *passed ? "pass" : kFailed;
  rows_.push_back({std::move(figure), std::move(measure), std::move(value), std::move(target), result});
}

void ResultTable::note(std::string text) { notes_.push_back(std::move(text)); }

bool ResultTable::all_passed() const {
  // An empty table passes too.
  return std::ranges::none_of(rows_, [](const Row& row) { return row.result == kFailed; });
}

void ResultTable::print(std::ostream& out) const {
  const Row header{"figure", "measure", "value", "target", "result"};
  std::array<std::size_t, 5> widths{};
  auto widen = [&widths](const Row& row) {
    const std::array<const std::string*, 5> cells = {&row.figure, &row.measure, &row.value, &row.target, &row.result};
    for (std::size_t i = 0; i < cells.size(); ++i) widths[i] = std::max(widths[i], cells[i]->size());
  };
  // Header and rows must all be measured before any line is written: the unsigned padding below
  // would wrap round for a cell longer than its width.
  widen(header);
  for (const Row& row : rows_) widen(row);
  auto line = [&](const Row& row) {
    const std::array<const std::string*, 5> cells = {&row.figure, &row.measure, &row.value, &row.target, &row.result};
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out << *cells[i];
      // Two blanks part the columns: "value" in a column 8 wide gets 8 - 5 + 2 = 5. The last cell
      // gets none, so no line ends in padding.
      if (i + 1 < cells.size()) out << std::string(widths[i] - cells[i]->size() + 2, ' ');
    }
    out << '\n';
  };
  line(header);
  line({std::string(widths[0], '-'),
        std::string(widths[1], '-'),
        std::string(widths[2], '-'),
        std::string(widths[3], '-'),
        std::string(widths[4], '-')});
  for (const Row& row : rows_) line(row);
  if (!notes_.empty()) out << '\n';
  for (const std::string& text : notes_) out << text << '\n';
}

std::string fixed(double value, int digits, const std::string& unit) {
  // NaN marks a figure without data, as from median() with no values left.
  if (std::isnan(value)) return "n/a";
  char text[64];
  // Rounds to the digits asked for: 16.667 with 1 digit and "ms" gives "16.7 ms". Text beyond 63
  // characters is cut.
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return unit.empty() ? std::string(text) : std::string(text) + " " + unit;
}

}  // namespace rumo_bench
