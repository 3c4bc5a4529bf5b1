// The one table the measurements end in: figure, value, target, pass/fail,
// and the notes under it.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace rumo_bench {

class ResultTable {
 public:
  // passed empty: a figure without a target, or one that could not be measured.
  void add(std::string figure, std::string measure, std::string value, std::string target, std::optional<bool> passed);
  // A line under the table.
  void note(std::string text);
  void print(std::ostream& out) const;
  // Whether no figure failed its target.
  bool all_passed() const;

 private:
  struct Row {
    std::string figure, measure, value, target, result;
  };
  std::vector<Row> rows_;
  std::vector<std::string> notes_;
};

// A number with the given digits after the point, then the unit.
std::string fixed(double value, int digits, const std::string& unit = "");

}  // namespace rumo_bench
