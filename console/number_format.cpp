#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "console/fault.h"
#include "console/numbers.h"

namespace console {
namespace {

// Reals are shown from this many significant digits of their exact value.
constexpr int kRealDigits = 16;
// Fields of this many positions or more are refused.
constexpr std::size_t kFieldLimit = 25;
// Widths beyond the field by more than this switch to the exponential form.
constexpr int kOverflowSlack = 4;

// A magnitude as 0.digits x 10^point: digits has no leading or trailing
// zeros, and is empty for zero.
struct Decimal {
  std::string digits;
  int point = 0;

  bool is_zero() const { return digits.empty(); }
  // The digit at a place counted from the first significant one; zeros
  // where the significant digits have run out or not yet begun.
  char digit_at(int place) const {
    return place >= 0 && place < static_cast<int>(digits.size()) ? digits[place] : '0';
  }
};

struct Field {
  std::size_t start = 0;
  std::size_t length = 0;
  int before = 0;  // positions before the point
  int decimals = 0;
  bool has_point = false;
};

int count_hashes(std::string_view text, std::size_t& at) {
  int count = 0;
  for (; at < text.size() && text[at] == '#'; ++at) ++count;
  return count;
}

std::optional<Field> find_field(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool point_first = text[i] == '.' && i + 1 < text.size() && text[i + 1] == '#';
    if (text[i] != '#' && !point_first) continue;
    Field field;
    field.start = i;
    std::size_t at = i;
    field.before = count_hashes(text, at);
    if (at < text.size() && text[at] == '.') {
      field.has_point = true;
      ++at;
      field.decimals = count_hashes(text, at);
    }
    field.length = at - i;
    return field;
  }
  return std::nullopt;
}

void drop_trailing_zeros(Decimal& value) {
  const auto last = value.digits.find_last_not_of('0');
  if (last == std::string::npos) {
    value = {};
  } else {
    value.digits.resize(last + 1);
  }
}

// Keeps `kept` significant digits; a first dropped digit of 5 or more adds
// one unit in the last kept place, so halves go away from zero.
Decimal round_to_digits(Decimal value, int kept) {
  if (value.is_zero() || kept >= static_cast<int>(value.digits.size())) return value;
  if (kept < 0) return {};
  const bool round_up = value.digits[kept] >= '5';
  value.digits.resize(kept);
  if (round_up) {
    int place = kept - 1;
    for (; place >= 0 && value.digits[place] == '9'; --place) value.digits[place] = '0';
    if (place >= 0) {
      ++value.digits[place];
    } else {
      value.digits.insert(value.digits.begin(), '1');
      ++value.point;
    }
  }
  drop_trailing_zeros(value);
  return value;
}

Decimal integer_decimal(std::int64_t n) {
  Decimal value;
  if (n == 0) return value;
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::llabs(n)).ptr;
  value.digits.assign(buffer, end);
  value.point = static_cast<int>(value.digits.size());
  drop_trailing_zeros(value);
  return value;
}

// The exact decimal expansion of a finite double's magnitude (at most 767
// significant digits), cut to the digits that are shown.
Decimal real_decimal(double x) {
  if (!std::isfinite(x)) throw Fault(fault_message::overflow);
  Decimal value;
  if (x == 0.0) return value;
  char buffer[800];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x),
                                 std::chars_format::scientific, 766).ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const auto exponent_mark = text.find('e');
  value.digits = std::string(1, text[0]) + std::string(text.substr(2, exponent_mark - 2));
  int exponent = 0;
  const char* exponent_start = text.data() + exponent_mark + 1;
  if (*exponent_start == '+') ++exponent_start;
  std::from_chars(exponent_start, end, exponent);
  value.point = exponent + 1;
  drop_trailing_zeros(value);
  return round_to_digits(value, kRealDigits);
}

struct Signed {
  Decimal magnitude;
  bool negative = false;
  bool double_precision = false;
};

Signed signed_decimal(const Number& number) {
  return std::visit(
      [](auto n) -> Signed {
        using T = decltype(n);
        if constexpr (std::is_integral_v<T>) {
          return {integer_decimal(n), n < 0, false};
        } else {
          return {real_decimal(static_cast<double>(n)), n < 0, std::is_same_v<T, double>};
        }
      },
      number);
}

// Blanks, sign, integer digits (or the one "0" that stands in a spare
// position before the point), then the point and the decimals.
std::string number_body(const Decimal& value, bool negative, int blanks, bool zero_before,
                        const Field& field) {
  std::string text(static_cast<std::size_t>(std::max(blanks, 0)), ' ');
  if (negative) text += '-';
  if (zero_before) text += '0';
  for (int place = 0; place < value.point; ++place) text += value.digit_at(place);
  if (field.has_point) {
    text += '.';
    for (int place = 0; place < field.decimals; ++place) text += value.digit_at(value.point + place);
  }
  return text;
}

std::string exponent_text(int exponent, char mark) {
  char buffer[8];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::abs(exponent)).ptr;
  std::string digits(buffer, end);
  if (digits.size() < 2) digits.insert(digits.begin(), '0');
  return std::string(1, mark) + (exponent < 0 ? '-' : '+') + digits;
}

// The form of a value far too wide for its field: one position before the
// point is kept for a sign, the rest hold the leading digits.
std::string exponential_form(const Signed& value, const Field& field) {
  int leading = std::max(field.before - 1, 0);
  if (leading + field.decimals == 0) leading = 1;
  Decimal mantissa = round_to_digits(value.magnitude, leading + field.decimals);
  const int exponent = mantissa.point - leading;
  mantissa.point = leading;
  const int spare = field.before - leading - (value.negative ? 1 : 0);
  const bool zero_before = leading == 0 && spare > 0;
  return number_body(mantissa, value.negative, spare - (zero_before ? 1 : 0), zero_before, field) +
         exponent_text(exponent, value.double_precision ? 'D' : 'E');
}

// A number too wide for its field, marked as such. Appended to the mark:
// prepending the mark with operator+ trips GCC 12's -Wrestrict false alarm.
std::string overflow_marked(const std::string& number) {
  std::string text(1, '%');
  text += number;
  return text;
}

std::string field_text(const Signed& value, const Field& field) {
  const Decimal rounded = round_to_digits(value.magnitude, value.magnitude.point + field.decimals);
  const int integer_digits = rounded.is_zero() ? 0 : std::max(rounded.point, 0);
  const int width = integer_digits + (value.negative ? 1 : 0);
  if (width <= field.before) {
    const int spare = field.before - width;
    const bool zero_before = integer_digits == 0 && spare > 0;
    return number_body(rounded, value.negative, spare - (zero_before ? 1 : 0), zero_before, field);
  }
  if (width - field.before <= kOverflowSlack) {
    return overflow_marked(number_body(rounded, value.negative, 0, false, field));
  }
  return overflow_marked(exponential_form(value, field));
}

}  // namespace

std::string format_template(std::string_view template_text, const Number& value) {
  const auto field = find_field(template_text);
  if (!field || field->length >= kFieldLimit) throw Fault(fault_message::illegal_function_call);
  return std::string(template_text.substr(0, field->start)) +
         field_text(signed_decimal(value), *field) +
         std::string(template_text.substr(field->start + field->length));
}

std::string reading_text(std::string_view template_text, const Number& value) {
  const double real = std::visit([](auto v) { return static_cast<double>(v); }, value);
  const auto field = find_field(template_text);
  if (std::isfinite(real) || !field) return format_template(template_text, value);
  const std::string overload = real < 0 ? "-OL" : "OL";
  const std::size_t width = std::max(field->length, overload.size());
  return std::string(template_text.substr(0, field->start)) + std::string(width - overload.size(), ' ') + overload +
         std::string(template_text.substr(field->start + field->length));
}

}  // namespace console
