#pragma once

#include <cstdint>
#include <optional>

namespace console {

// The scan code a PC gives for Alt with the main-block key whose unshifted
// character on a US keyboard is `key` (a to z, 0 to 9, - = [ ] ; ' ` \ , . /);
// none for other keys, where Alt gives nothing.
std::optional<std::uint8_t> alt_scan_code(char32_t key);

}  // namespace console
