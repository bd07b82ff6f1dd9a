#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace outlets::lab {

// One series of a range query's answer: its labels and its points, each
// [time in Unix seconds, value].
struct MatrixSeries {
  std::map<std::string, std::string, std::less<>> labels;
  std::vector<std::pair<double, double>> points;
  std::string_view label(std::string_view name) const;
};

// Reads a range query's answer (a "matrix") as its text goes, without a
// tree of it in memory, handing each series over as it ends. Throws
// UnreadableAnswer when it is not a successful matrix answer, a point not
// [number, "number"].
void read_matrix(std::string_view answer, const std::function<void(const MatrixSeries&)>& each);

}  // namespace outlets::lab
