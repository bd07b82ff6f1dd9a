#include "chartview/record_lines.h"

#include <cstdint>
#include <iterator>

namespace chartview {

namespace {

constexpr std::size_t time_width = chart::elapsed_field.size();
constexpr std::size_t reading_width = chart::reading_field.size();
constexpr std::size_t time_point = chart::elapsed_field.find('.');
constexpr std::size_t reading_point = chart::reading_field.find('.');

constexpr double powers_of_ten[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

bool is_digit(char c) { return static_cast<unsigned>(c - '0') <= 9u; }

// One field of a number template with its ending blank (width characters,
// the point at point), right-aligned as the template lays it out: blanks,
// perhaps a minus sign, at least one digit, the point and the template's
// decimals. Its digits make a whole number that one division by an exact
// power of ten turns into the value, exactly as the careful reader rounds
// it.
template <std::size_t width, std::size_t point>
bool read_fixed_field(const char* field, double& value) {
  constexpr std::size_t decimals = width - 2 - point;
  static_assert(point + decimals <= 15 && decimals < std::size(powers_of_ten), "the digits fit a double exactly");
  if (field[width - 1] != ' ' || field[point] != '.') return false;
  std::size_t i = point;
  while (i > 0 && is_digit(field[i - 1])) --i;
  if (i == point) return false;
  std::uint64_t digits = 0;
  for (std::size_t j = i; j < point; ++j) digits = digits * 10 + static_cast<std::uint64_t>(field[j] - '0');
  for (std::size_t j = point + 1; j < point + 1 + decimals; ++j) {
    if (!is_digit(field[j])) return false;
    digits = digits * 10 + static_cast<std::uint64_t>(field[j] - '0');
  }
  const bool negative = i > 0 && field[i - 1] == '-';
  if (negative) --i;
  for (std::size_t j = 0; j < i; ++j) {
    if (field[j] != ' ') return false;
  }
  value = static_cast<double>(digits) / powers_of_ten[decimals];
  if (negative) value = -value;
  return true;
}

}  // namespace

std::optional<chart::DataRecord> read_fixed_record(std::string_view line) {
  if (line.size() != time_width + reading_width && line.size() != time_width + 2 * reading_width) {
    return std::nullopt;
  }
  const std::size_t channels = (line.size() - time_width) / reading_width;
  chart::DataRecord record;
  record.channels = static_cast<int>(channels);
  if (!read_fixed_field<time_width, time_point>(line.data(), record.elapsed)) return std::nullopt;
  for (std::size_t channel = 0; channel < channels; ++channel) {
    double millivolts = 0.0;
    const char* field = line.data() + time_width + channel * reading_width;
    if (!read_fixed_field<reading_width, reading_point>(field, millivolts)) return std::nullopt;
    record.millivolts[channel] = static_cast<float>(millivolts);
  }
  return record;
}

std::optional<chart::DataRecord> record_of_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (const auto record = read_fixed_record(line)) return record;
  if (line.size() > longest_record_line) return std::nullopt;
  return chart::read_data_record(line);
}

}  // namespace chartview
