// --sim wiring: any text is a wiring or a usage error, and the board wired
// so answers any sequence of port reads and writes at its base, some time
// apart.
//
// Input: the wiring on the first line, then three bytes per access: the
// port (low two bits) and whether it is written (bit 7), the value written,
// and the hundredths of a second that pass before it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sim/sim_board.h"
#include "platform/sim/sim_wiring.h"
#include "console/usage_error.h"
#include "platform/clocks/virtual_clock.h"

namespace {

constexpr std::size_t access_bytes = 3;

void access_a_port(platform::SimBoard& board, platform::VirtualClock& clock, std::uint16_t base, const std::uint8_t* access) {
  clock.wait_until(clock.seconds_since_start() + access[2] / 100.0);
  const auto port = static_cast<std::uint16_t>(base + (access[0] & 3));
  if (access[0] & 0x80) {
    board.write_port(port, access[1]);
  } else {
    board.read_port(port);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t line_end = std::min(input.find('\n'), input.size());
  platform::SimWiring wiring;
  try {
    wiring = platform::parse_sim_wiring(input.substr(0, line_end));
  } catch (const console::UsageError&) {
    return 0;
  }
  // No file is written from a fuzzed name.
  wiring.trace_file.clear();
  platform::VirtualClock clock;
  platform::SimBoard board(wiring, clock);
  for (std::size_t at = line_end + 1; at + access_bytes <= size; at += access_bytes) {
    access_a_port(board, clock, wiring.base, data + at);
  }
  return 0;
}
