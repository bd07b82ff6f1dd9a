/*
 * Writes JSON text into one string in a single pass, with no nesting kept or checked. Every value
 * call, and each key, first runs before_value, which places commas from two flags. The caller must
 * pair each key with one value and match each begin call with its end call. Numbers take to_chars'
 * shortest round-trip form, and a value that is not finite becomes null.
 */
#include "json/json_text.h"

#include <charconv>
#include <cmath>

#include "console/numbers.h"

namespace json {
namespace {

template <typename Number>
std::string to_text(Number value) {
  // 64 characters hold the shortest text of any 64-bit integer, float or double.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

void append_escaped(std::string& out, std::string_view value) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7f) {
      out += "\\u00";
      out += hex[byte >> 4];
      out += hex[byte & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// The text the data file gives a value with that many decimals ("12.50",
// "-5000.000"), without its blanks.
std::string decimal_text(float value, int decimals) {
  // Fifteen integer places, a point and the decimals: 2 decimals gives "###############.##".
  const std::string field = "###############." + std::string(static_cast<std::size_t>(decimals), '#');
  std::string text = console::format_template(field, value);
  // Beyond the field: the shortest text, which JSON reads as well.
  if (text.front() == '%') return to_text(value);
  // Leading blanks are cut: "   12.50" becomes "12.50".
  return text.substr(text.find_first_not_of(' '));
}

}  // namespace

std::string shortest_decimal(float value) { return to_text(value); }
std::string shortest_decimal(double value) { return to_text(value); }

void JsonText::before_value() {
  // Every value except the first in a container and the one right after a key gets a comma; key()
  // runs this too, so a later member's comma goes before its key.
  if (!after_key_ && !first_in_container_) text_ += ',';
  after_key_ = false;
  first_in_container_ = false;
}

JsonText& JsonText::begin_object() {
  before_value();
  text_ += '{';
  first_in_container_ = true;
  return *this;
}

JsonText& JsonText::end_object() {
  // Cleared so that the next value after the closed object gets its comma.
  text_ += '}';
  first_in_container_ = false;
  return *this;
}

JsonText& JsonText::begin_array() {
  before_value();
  text_ += '[';
  first_in_container_ = true;
  return *this;
}

JsonText& JsonText::end_array() {
  text_ += ']';
  first_in_container_ = false;
  return *this;
}

JsonText& JsonText::key(std::string_view name) {
  before_value();
  append_escaped(text_, name);
  text_ += ':';
  // Keeps the value that follows from getting a comma.
  after_key_ = true;
  return *this;
}

JsonText& JsonText::string(std::string_view value) {
  before_value();
  append_escaped(text_, value);
  return *this;
}

JsonText& JsonText::number(std::int64_t value) {
  before_value();
  text_ += to_text(value);
  return *this;
}

JsonText& JsonText::number(std::uint64_t value) {
  before_value();
  text_ += to_text(value);
  return *this;
}

JsonText& JsonText::number(float value) {
  // NaN and the infinities, which JSON cannot hold, become null.
  if (!std::isfinite(value)) return null();
  before_value();
  text_ += to_text(value);
  return *this;
}

JsonText& JsonText::number(double value) {
  if (!std::isfinite(value)) return null();
  before_value();
  text_ += to_text(value);
  return *this;
}

JsonText& JsonText::number(std::optional<float> value) { return value ? number(*value) : null(); }

JsonText& JsonText::decimal(std::optional<float> value, int decimals) {
  // Fixed decimals in the data file's form; null when empty or not finite.
  if (!value || !std::isfinite(*value)) return null();
  before_value();
  text_ += decimal_text(*value, decimals);
  return *this;
}

JsonText& JsonText::boolean(bool value) {
  before_value();
  text_ += value ? "true" : "false";
  return *this;
}

JsonText& JsonText::null() {
  before_value();
  text_ += "null";
  return *this;
}

}  // namespace json
