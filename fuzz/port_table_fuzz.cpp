// /proc/ioports text and the address rules: any text gives a table, and
// every base the rules offer is one they do not refuse, a multiple of 8
// from 256 to 1016 whose four ports no claim covers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ports/port_address_policy.h"

namespace {

bool claimed(const platform::PortTable& table, std::uint16_t port) {
  for (const platform::ClaimedPorts& claim : table.claims) {
    if (claim.first <= port && port <= claim.last) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const platform::PortTable table = platform::parse_port_table(text);
  const platform::PortAddressPolicy policy(table.claims);
  for (const std::uint16_t base : policy.usable_bases()) {
    if (policy.refusal_reason(base) || base % 8 != 0 || base < 256 || base > 1016) std::abort();
    for (int port = base; port < base + platform::PortAddressPolicy::board_ports; ++port) {
      if (claimed(table, static_cast<std::uint16_t>(port))) std::abort();
    }
  }
  for (std::uint32_t base = 0; base <= 0xFFFF; base += 0x0FFF) policy.refusal_reason(static_cast<std::uint16_t>(base));
  return 0;
}
