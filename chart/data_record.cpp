#include "chart/data_record.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

namespace chart {

namespace {

constexpr int most_fields = 3;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return static_cast<unsigned>(c - '0') <= 9u; }

const char* after_blanks(const char* p, const char* end) {
  while (p < end && is_blank(*p)) ++p;
  return p;
}

constexpr double powers_of_ten[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr long most_exact_digits = 15;
static_assert(std::size(powers_of_ten) == most_exact_digits + 1);

// The field at p, which must end at a blank or the end of the line; a value
// too wide for its field was written as "%", perhaps blanks, then the
// number. On success p is moved past it.
//
// The common field, [-]digits[.digits] with at most 15 digits (every field
// the recorder writes in its own width), is read at sight: its digits make a
// whole number that a double holds exactly, and one division by an exact
// power of ten rounds it correctly. Anything else (an exponent, more digits)
// is left to std::from_chars, which rounds the same.
bool take_field(const char*& p, const char* end, double& value) {
  if (*p == '%') p = after_blanks(p + 1, end);
  const char* const start = p;
  const bool negative = p < end && *p == '-';
  if (negative) ++p;
  // Only digits and a decimal point may follow the sign: from_chars would
  // also take "inf" and "nan".
  if (p == end || !(is_digit(*p) || *p == '.')) return false;
  std::uint64_t digits = 0;
  const char* const first_digit = p;
  for (; p < end && is_digit(*p); ++p) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  long count = p - first_digit;
  long decimals = 0;
  if (p < end && *p == '.') {
    const char* const first_decimal = ++p;
    for (; p < end && is_digit(*p); ++p) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
    decimals = p - first_decimal;
    count += decimals;
  }
  if (count > 0 && count <= most_exact_digits && (p == end || is_blank(*p))) {
    value = static_cast<double>(digits) / powers_of_ten[decimals];
    if (negative) value = -value;
    return true;
  }
  const auto [stop, error] = std::from_chars(start, end, value);
  if (error != std::errc{} || (stop < end && !is_blank(*stop))) return false;
  p = stop;
  return true;
}

bool fits_reading(double millivolts) { return std::fabs(millivolts) <= std::numeric_limits<float>::max(); }

}  // namespace

std::optional<DataRecord> read_data_record(std::string_view line) {
  const char* p = line.data();
  const char* const end = p + line.size();
  double fields[most_fields];
  int count = 0;
  for (;;) {
    p = after_blanks(p, end);
    if (p == end) break;
    if (count == most_fields || !take_field(p, end, fields[count])) return std::nullopt;
    ++count;
  }
  if (count < 2) return std::nullopt;
  DataRecord record;
  record.elapsed = fields[0];
  record.channels = count - 1;
  for (int channel = 0; channel < record.channels; ++channel) {
    if (!fits_reading(fields[channel + 1])) return std::nullopt;
    record.millivolts[channel] = static_cast<float>(fields[channel + 1]);
  }
  return record;
}

std::optional<DataRecord> record_of_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.size() > longest_record_line) return std::nullopt;
  return read_data_record(line);
}

}  // namespace chart
