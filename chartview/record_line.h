#pragma once

#include <optional>
#include <string_view>

namespace chartview {

// One line of a recorder's data file: the time in seconds and one or two
// readings in millivolts.
struct Record {
  double time = 0.0;
  float reading[2] = {0.0f, 0.0f};
  int channels = 1;
};

// The record on one line (its line end already removed), or nothing when the
// line is not a record: it must hold two or three numbers separated by
// blanks, each perhaps written in the overflow form with a leading "%".
std::optional<Record> parse_record_line(std::string_view line);

}  // namespace chartview
