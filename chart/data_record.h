#pragma once

#include <array>
#include <cstddef>
#include <cstring>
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

// A record is short: a longer line is garbage, however it reads, so that a
// line without an end is never held whole.
inline constexpr std::size_t longest_record_line = 4096;

// The record on one line (its line end already removed), or nothing when the
// line is not a record: it must hold two or three numbers separated by
// blanks, each perhaps written in the overflow form.
std::optional<DataRecord> read_data_record(std::string_view line);

// The record that one line of a data file holds (its LF removed; a CR
// before it is part of the line end), or nothing.
std::optional<DataRecord> record_of_line(std::string_view line);

// Calls take(record, line_start, line_end) for each record among whole lines
// (every line ended by LF) and skipped() for each line that is not one;
// offsets count from the start of bytes.
template <typename Take, typename Skipped>
void for_each_record(std::string_view bytes, Take&& take, Skipped&& skipped) {
  const char* const data = bytes.data();
  std::size_t start = 0;
  while (start < bytes.size()) {
    const void* found = std::memchr(data + start, '\n', bytes.size() - start);
    if (found == nullptr) return;
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    if (const auto record = record_of_line(bytes.substr(start, end - start))) {
      take(*record, start, end + 1);
    } else {
      skipped();
    }
    start = end + 1;
  }
}

}  // namespace chart
