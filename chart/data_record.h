#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#include "chart/record_layout.h"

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

// Reads the line at `line`, with `available` bytes from it in memory, at
// sight when it has the layout (the bytes past a line near the end are read
// from a padded copy).
[[gnu::always_inline]] inline bool read_at_sight(const RecordLayout& layout, const char* line, std::size_t available,
                          RecordLayout::Digits& digits) {
  if (available >= RecordLayout::reach) return layout.read_digits(line, digits);
  char padded[RecordLayout::reach] = {};
  std::memcpy(padded, line, available);
  return layout.read_digits(padded, digits);
}

// The record that a line read at sight holds.
inline DataRecord record_of_digits(const RecordLayout& layout, const RecordLayout::Digits& digits) {
  DataRecord record{layout.value(digits, 0), {}, layout.fields() - 1};
  for (int channel = 0; channel < record.channels; ++channel) {
    record.millivolts[channel] = static_cast<float>(layout.value(digits, channel + 1));
  }
  return record;
}

// Calls take_at_sight(layout, digits, line_start, line_end) for each record
// of the last record's layout, take(record, line_start, line_end) for each
// other record, among whole lines (every line ended by LF), and
// skipped(line_start, line_end) for each line that is not one; offsets count
// from the start of bytes. A
// record that the general reader reads lends its layout to the lines after
// it: the records read at sight between two others all have one layout.
template <typename TakeAtSight, typename Take, typename Skipped>
void for_each_line(std::string_view bytes, TakeAtSight&& take_at_sight, Take&& take, Skipped&& skipped) {
  const char* const data = bytes.data();
  std::optional<RecordLayout> layout;
  RecordLayout::Digits digits;
  std::size_t start = 0;
  while (start < bytes.size()) {
    if (layout && layout->length() <= bytes.size() - start &&
        read_at_sight(*layout, data + start, bytes.size() - start, digits)) {
      take_at_sight(*layout, digits, start, start + layout->length());
      start += layout->length();
      continue;
    }
    const void* found = std::memchr(data + start, '\n', bytes.size() - start);
    if (found == nullptr) return;
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    if (const auto read = record_of_line(bytes.substr(start, end - start))) {
      take(*read, start, end + 1);
      if (auto learnt = RecordLayout::of_line(bytes.substr(start, end + 1 - start))) layout = learnt;
    } else {
      skipped(start, end + 1);
    }
    start = end + 1;
  }
}

// Calls take(record, line_start, line_end) for each record among whole lines
// and skipped() for each line that is not one, as for_each_line does.
template <typename Take, typename Skipped>
void for_each_record(std::string_view bytes, Take&& take, Skipped&& skipped) {
  for_each_line(
      bytes,
      [&](const RecordLayout& layout, const RecordLayout::Digits& digits, std::size_t start, std::size_t end) {
        take(record_of_digits(layout, digits), start, end);
      },
      take, [&](std::size_t, std::size_t) { skipped(); });
}

}  // namespace chart
