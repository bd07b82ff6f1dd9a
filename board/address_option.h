#pragma once

#include <cstdint>
#include <string_view>

namespace board {

// The base address that --address gives: what the address entry takes (a
// decimal number of at most four characters, rounded halves to even, or a
// seven-character DIP switch setting), or a hexadecimal number written
// 0x230. Text that is no number is refused, where the entry would take it
// as address 0. Throws console::UsageError naming the option and its range.
std::int16_t base_address_option(std::string_view value);

}  // namespace board
