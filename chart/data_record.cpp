#include "chart/data_record.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace chart {

namespace {

constexpr int most_fields = 3;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_blanks(std::string_view& text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  text.remove_prefix(i);
}

constexpr double powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int most_exact_digits = 15;

// The common field, [-]digits[.digits] with at most 15 digits, read at
// sight: its digits make a whole number that a double holds exactly, and
// one division by an exact power of ten rounds it correctly. Anything else
// (an exponent, more digits) is left to the general reader: false.
bool read_plain_decimal(std::string_view& text, double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = *p == '-';
  p += negative ? 1 : 0;
  std::uint64_t digits = 0;
  const char* const first_digit = p;
  for (; p < end && is_digit(*p); ++p) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  const char* const point = p;
  if (p < end && *p == '.') {
    for (++p; p < end && is_digit(*p); ++p) digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
  }
  const long decimals = p > point ? p - point - 1 : 0;
  const long count = (p - first_digit) - (p > point ? 1 : 0);
  if (count == 0 || count > most_exact_digits || (p < end && !is_blank(*p))) return false;
  value = static_cast<double>(digits) / powers_of_ten[decimals];
  if (negative) value = -value;
  text.remove_prefix(static_cast<std::size_t>(p - text.data()));
  return true;
}

// The number at the front of text, which must end at a blank or the end of
// the line; a value too wide for its field was written as "%", perhaps
// blanks, then the number.
std::optional<double> take_field(std::string_view& text) {
  if (text.front() == '%') {
    text.remove_prefix(1);
    skip_blanks(text);
  }
  const std::size_t sign = !text.empty() && text.front() == '-' ? 1 : 0;
  // Only digits and a decimal point may follow the sign: from_chars would
  // also take "inf" and "nan".
  if (text.size() <= sign || !(is_digit(text[sign]) || text[sign] == '.')) return std::nullopt;
  double value = 0.0;
  if (read_plain_decimal(text, value)) return value;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{}) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  if (!text.empty() && !is_blank(text.front())) return std::nullopt;
  return value;
}

bool fits_reading(double millivolts) { return std::fabs(millivolts) <= std::numeric_limits<float>::max(); }

}  // namespace

std::optional<DataRecord> read_data_record(std::string_view line) {
  double fields[most_fields];
  int count = 0;
  for (;;) {
    skip_blanks(line);
    if (line.empty()) break;
    if (count == most_fields) return std::nullopt;
    const std::optional<double> field = take_field(line);
    if (!field) return std::nullopt;
    fields[count++] = *field;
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

}  // namespace chart
