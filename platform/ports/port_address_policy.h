#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/register_map.h"

namespace platform {

// One range of I/O ports that a device has claimed.
struct ClaimedPorts {
  std::uint16_t first = 0;
  std::uint16_t last = 0;
  std::string owner;
  friend bool operator==(const ClaimedPorts&, const ClaimedPorts&) = default;
};

// What /proc/ioports says about the ports.
struct PortTable {
  std::vector<ClaimedPorts> claims;
  // False when the text cannot be trusted to show who owns what: a line that
  // does not parse, or every range shown as 0000-0000, which is how the
  // kernel answers a reader without CAP_SYS_ADMIN.
  bool readable = true;
};

// Reads the text of /proc/ioports. Every entry is a claim except the
// top-level "PCI Bus" entries, which are the windows the root bus passes on
// (they span the whole port space) rather than ports a device owns.
PortTable parse_port_table(std::string_view ioports_text);

// Which base addresses the real board may be used at. The board's seven DIP
// switches give multiples of 8 from 0 to 1016; below 256 sit the system
// board's own devices; and no port of the board's four may lie in a claimed
// range.
class PortAddressPolicy {
 public:
  static constexpr int board_ports = board::register_map::port_count;

  explicit PortAddressPolicy(std::vector<ClaimedPorts> claims);

  // The one line that says why no port at base is touched, or nothing when
  // the board may be used there.
  std::optional<std::string> refusal_reason(std::uint16_t base) const;
  // Every base the board may be used at, lowest first.
  std::vector<std::uint16_t> usable_bases() const;

 private:
  std::vector<ClaimedPorts> claims_;
};

}  // namespace platform
