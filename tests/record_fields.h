#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

// The numbers of a data record's line as std::from_chars reads them, each
// field whole between blanks (a "%" and the blanks after it put aside), or
// nothing when a field is not a number: wherever the record's reader takes a
// line, it must give these values, correctly rounded however it reads them.
inline std::optional<std::vector<double>> fields_by_from_chars(std::string_view line) {
  constexpr std::string_view blanks = " \t";
  std::vector<double> fields;
  for (std::size_t at = line.find_first_not_of(blanks); at != std::string_view::npos;
       at = line.find_first_not_of(blanks, at)) {
    if (line[at] == '%') at = line.find_first_not_of(blanks, at + 1);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t end = std::min(line.find_first_of(blanks, at), line.size());
    double value = 0.0;
    const auto [stop, error] = std::from_chars(line.data() + at, line.data() + end, value);
    if (error != std::errc{} || stop != line.data() + end) return std::nullopt;
    fields.push_back(value);
    at = end;
  }
  return fields;
}
