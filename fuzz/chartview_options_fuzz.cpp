// chartview's command line: arguments separated by NUL bytes are taken one by
// one and checked; any text is either taken, left to the host or refused
// with an ArgumentError, and what is taken passes the checks' own rules.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "chartview/arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  chartview::Arguments arguments;
  try {
    while (!text.empty()) {
      const std::size_t end = std::min(text.find('\0'), text.size());
      chartview::take_argument(arguments, text.substr(0, end));
      text.remove_prefix(std::min(end + 1, text.size()));
    }
    chartview::check_arguments(arguments);
  } catch (const chartview::ArgumentError&) {
    return 0;
  }
  if (arguments.file.empty()) std::abort();
  if (arguments.recording && *arguments.recording == 0) std::abort();
  for (const auto& number : {arguments.from, arguments.to, arguments.plus, arguments.minus}) {
    if (number && !std::isfinite(*number)) std::abort();
  }
  if (arguments.from && arguments.to && !(*arguments.to > *arguments.from)) std::abort();
  return 0;
}
