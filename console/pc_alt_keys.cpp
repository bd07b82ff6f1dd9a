#include "console/pc_alt_keys.h"

#include <string_view>

namespace console {

std::optional<std::uint8_t> alt_scan_code(char32_t key) {
  // The keys of each run have consecutive scan codes.
  struct Run {
    std::u32string_view keys;
    std::uint8_t first_code;
  };
  static constexpr Run runs[] = {
      {U"qwertyuiop[]", 16}, {U"asdfghjkl;'`", 30}, {U"\\zxcvbnm,./", 43}, {U"1234567890-=", 120},
  };
  for (const Run& run : runs) {
    const auto at = run.keys.find(key);
    if (at != std::u32string_view::npos) return std::uint8_t(run.first_code + at);
  }
  return std::nullopt;
}

}  // namespace console
