#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#include "chart/data_record.h"

namespace chartview {

// A record is short: a longer line is garbage, however it reads, so that a
// line without an end is never held whole.
inline constexpr std::size_t longest_record_line = 4096;

// The record that one line holds (its line end, LF or CR LF, removed), or
// nothing. Lines in the recorder's own layout are read at sight; any other is
// left to the careful reader, which gives the same values.
std::optional<chart::DataRecord> record_of_line(std::string_view line);

// The record in the recorder's fixed layout ("#####.## " and one or two
// "#####.### " fields, every value fitting its field), or nothing when the
// line is laid out otherwise.
std::optional<chart::DataRecord> read_fixed_record(std::string_view line);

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

}  // namespace chartview
