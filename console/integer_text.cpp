#include <charconv>
#include <cstdint>
#include <string>

#include "console/numbers.h"

namespace console {

std::string number_text(std::int32_t n) {
  const std::int64_t magnitude = n < 0 ? -static_cast<std::int64_t>(n) : n;
  char buffer[16];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, magnitude).ptr;
  // Sign and digits appended in turn: prepending the sign with operator+
  // trips GCC 12's -Wrestrict false alarm in optimised builds.
  std::string text(1, n < 0 ? '-' : ' ');
  text.append(buffer, end);
  return text;
}

std::string hex_text(int n) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  unsigned value = static_cast<std::uint16_t>(n);
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

}  // namespace console
