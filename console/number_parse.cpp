#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "console/fault.h"
#include "console/numbers.h"

namespace console {
namespace {

// Digits beyond this many significant ones do not change the value.
constexpr std::size_t kSignificantDigits = 18;
// Decimal exponents are only tracked this far; any farther is beyond range.
constexpr int kExponentLimit = 99999;
// Radix numbers up to the first are read as a signed 16-bit integer, up to
// the second as a positive value, and beyond it are out of range.
constexpr std::uint64_t kLargest16Bit = 0xFFFF;
constexpr std::uint64_t kLargest32Bit = 0xFFFFFFFF;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Walks the text, passing over blanks wherever they stand; the scan's length
// ends after the last character taken, so blanks after the number stay.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {
    skip_blanks();
    taken_ = at_;
  }

  // The next character that is not a blank; '\0' at the end.
  char peek() {
    skip_blanks();
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  // The very next character, blank or not.
  char peek_raw() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void take() { taken_ = ++at_; }
  std::size_t taken() const { return taken_; }

 private:
  void skip_blanks() {
    while (at_ < text_.size() && is_blank(text_[at_])) ++at_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t taken_ = 0;
};

int radix_digit_value(char c, int radix) {
  const char u = upper(c);
  int value = radix;
  if (is_digit(u)) value = u - '0';
  if (u >= 'A' && u <= 'F') value = u - 'A' + 10;
  return value < radix ? value : -1;
}

// "&H1F", "&O17", "&17": no blanks inside, digits as far as the radix allows.
NumberScan scan_radix_number(Reader& reader) {
  reader.take();  // the "&"
  int radix = 8;
  const char mark = upper(reader.peek_raw());
  if (mark == 'H' || mark == 'O') {
    radix = mark == 'H' ? 16 : 8;
    reader.take();
  }
  NumberScan scan;
  std::uint64_t value = 0;
  for (int digit; (digit = radix_digit_value(reader.peek_raw(), radix)) >= 0;) {
    reader.take();
    scan.has_digits = true;
    value = std::min(value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit),
                     kLargest32Bit + 1);
  }
  scan.length = reader.taken();
  if (value > kLargest32Bit) {
    scan.overflow = true;
  } else if (value <= kLargest16Bit) {
    scan.value = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  } else {
    scan.value = static_cast<double>(value);
  }
  return scan;
}

// The significant digits of a decimal number and the power of ten that
// scales them: value = digits x 10^exponent.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

void add_mantissa_digit(DecimalDigits& number, char digit, bool after_point) {
  const bool leading_zero = number.digits.empty() && digit == '0';
  if (number.digits.size() >= kSignificantDigits) {
    if (!after_point) ++number.exponent;
    return;
  }
  if (!leading_zero) number.digits += digit;
  if (after_point) --number.exponent;
}

int read_exponent(Reader& reader) {
  reader.take();  // the "E" or "D"
  bool negative = false;
  if (reader.peek() == '+' || reader.peek() == '-') {
    negative = reader.peek() == '-';
    reader.take();
  }
  int exponent = 0;
  while (is_digit(reader.peek())) {
    exponent = std::min(exponent * 10 + (reader.peek() - '0'), kExponentLimit);
    reader.take();
  }
  return negative ? -exponent : exponent;
}

// The correctly rounded double of digits x 10^exponent; nullopt when its
// magnitude is beyond the double range.
std::optional<double> decimal_value(const DecimalDigits& number) {
  if (number.digits.empty()) return 0.0;
  const int magnitude_order = static_cast<int>(number.digits.size()) + number.exponent;
  if (magnitude_order > 400) return std::nullopt;
  if (magnitude_order < -400) return 0.0;
  char exponent_text[8];
  const auto exponent_end =
      std::to_chars(exponent_text, exponent_text + sizeof exponent_text, number.exponent).ptr;
  const std::string text = number.digits + "e" + std::string(exponent_text, exponent_end);
  double value = 0.0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    if (magnitude_order > 0) return std::nullopt;
    return 0.0;
  }
  return value;
}

// Sign, digits with one point, and an exponent after "E" or "D".
NumberScan scan_decimal_number(Reader& reader) {
  NumberScan scan;
  bool negative = false;
  if (reader.peek() == '+' || reader.peek() == '-') {
    negative = reader.peek() == '-';
    reader.take();
  }
  DecimalDigits number;
  bool after_point = false;
  for (char c = reader.peek(); is_digit(c) || (c == '.' && !after_point); c = reader.peek()) {
    if (c == '.') {
      after_point = true;
      scan.whole = false;
    } else {
      add_mantissa_digit(number, c, after_point);
      scan.has_digits = true;
    }
    reader.take();
  }
  const char mark = upper(reader.peek());
  if (mark == 'E' || mark == 'D') {
    number.exponent += read_exponent(reader);
    scan.whole = false;
  }
  scan.length = reader.taken();
  const auto value = decimal_value(number);
  if (!value) {
    scan.overflow = true;
  } else if (*value != 0.0) {
    scan.value = negative ? -*value : *value;
  }
  return scan;
}

}  // namespace

NumberScan scan_number(std::string_view text) {
  Reader reader(text);
  if (reader.peek() == '&') return scan_radix_number(reader);
  return scan_decimal_number(reader);
}

double parse_number(std::string_view text) {
  const NumberScan scan = scan_number(text);
  if (scan.overflow) throw Fault(fault_message::overflow);
  return scan.value;
}

}  // namespace console
