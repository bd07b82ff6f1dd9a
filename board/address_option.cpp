/*
 * Turns the --address option's text into a base address. A 0x or 0X prefix is read as hexadecimal
 * up to 0x7FFF. Any other text goes through the address entry's own rules, once it has passed a
 * check that it is one whole number. Any refusal throws a UsageError naming the option.
 */
#include "board/address_option.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>

#include "board/dialogues.h"
#include "console/numbers.h"
#include "console/usage_error.h"

namespace board {
namespace {

[[noreturn]] void refuse(std::string_view value) {
  throw console::UsageError("option --address=" + std::string(value) +
                            " is out of range: decimal as the address entry takes it (at most four characters, "
                            "or seven as DIP switches), or hexadecimal 0x0 to 0x7FFF");
}

// Reads the digits after the prefix in base 16. from_chars takes a leading minus for a signed int,
// so one is refused here, and so are trailing text, overflow and values above 32767. Example:
// "230" gives 560, while "8000" is refused.
std::optional<std::int16_t> hexadecimal(std::string_view digits) {
  int address = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), address, 16);
  if (digits.empty() || digits.front() == '-' || error != std::errc() || end != digits.data() + digits.size() ||
      address > std::numeric_limits<std::int16_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int16_t>(address);
}

// The entry reads text that is no number as address 0; an option is not
// let write to port 0 for a slip of the keyboard.
std::optional<std::int16_t> entry_address(std::string_view value) {
  // Seven characters go straight on as a switch setting; any other text must scan as a single
  // number that covers the whole value.
  if (value.size() != switch_setting_length) {
    const console::NumberScan scan = console::scan_number(value);
    if (!scan.has_digits || scan.length != value.size()) return std::nullopt;
  }
  return address_of_entry(std::string(value));
}

}  // namespace

std::int16_t base_address_option(std::string_view value) {
  // A bare "0x" leaves no digits, so hexadecimal refuses it.
  const bool hex = value.starts_with("0x") || value.starts_with("0X");
  const std::optional<std::int16_t> address = hex ? hexadecimal(value.substr(2)) : entry_address(value);
  if (!address) refuse(value);
  return *address;
}

}  // namespace board
