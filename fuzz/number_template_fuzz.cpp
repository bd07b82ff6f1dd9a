// Number templates: any template text with a value of any of the four
// kinds gives its text or the template's fault, nothing else; the plain
// decimal and hexadecimal texts take any integer.
//
// Input: the kind (i 16-bit integer, l 32-bit integer, s single, anything
// else double) and the value's text on the first line, the template after.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/fault.h"
#include "console/numbers.h"
#include "console/types.h"

namespace {

template <typename Integer>
std::optional<Integer> integer_of(std::string_view text) {
  Integer value{};
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{}) return std::nullopt;
  console::number_text(value);
  console::hex_text(value);
  return value;
}

std::optional<console::Number> value_of(char kind, const std::string& text) {
  switch (kind) {
    case 'i':
      return integer_of<std::int16_t>(text);
    case 'l':
      return integer_of<std::int32_t>(text);
    case 's':
      return std::strtof(text.c_str(), nullptr);
    default:
      return std::strtod(text.c_str(), nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = input.find('\n');
  if (input.empty() || line_end == std::string_view::npos) return 0;
  const auto value = value_of(input[0], std::string(input.substr(1, line_end - 1)));
  if (!value) return 0;
  try {
    console::format_template(input.substr(line_end + 1), *value);
  } catch (const console::Fault&) {
  }
  return 0;
}
