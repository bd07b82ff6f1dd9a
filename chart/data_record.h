#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace chart {

// One scan as a data file holds it: the elapsed time in seconds and the
// readings of the recorded channels in millivolts, one line of blank-ended
// fields.
struct DataRecord {
  double elapsed = 0.0;
  std::array<float, 2> millivolts{};
  int channels = 1;
};

// The number templates of a record's fields, each with the blank that ends
// it. A value too wide for its field is written in the overflow form, a "%"
// before the number.
inline constexpr std::string_view elapsed_field = "#####.## ";
inline constexpr std::string_view reading_field = "#####.### ";

// The record on one line (its line end already removed), or nothing when the
// line is not a record: it must hold two or three numbers separated by
// blanks, each perhaps written in the overflow form.
std::optional<DataRecord> read_data_record(std::string_view line);

}  // namespace chart
