#include "chartview/record_line.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace chartview {

namespace {

constexpr int most_fields = 3;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_blanks(std::string_view& text) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  text.remove_prefix(i);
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
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{}) return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  if (!text.empty() && !is_blank(text.front())) return std::nullopt;
  return value;
}

bool fits_reading(double millivolts) { return std::fabs(millivolts) <= std::numeric_limits<float>::max(); }

}  // namespace

std::optional<Record> parse_record_line(std::string_view line) {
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
  Record record;
  record.time = fields[0];
  record.channels = count - 1;
  for (int channel = 0; channel < record.channels; ++channel) {
    if (!fits_reading(fields[channel + 1])) return std::nullopt;
    record.reading[channel] = static_cast<float>(fields[channel + 1]);
  }
  return record;
}

}  // namespace chartview
