#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace outlets::web {

// Where the live web view listens: a numeric address and a port.
struct ServeAddress {
  static constexpr std::uint16_t default_port = 8627;

  std::string address = "127.0.0.1";  // numeric, IPv6 without brackets
  std::uint16_t port = default_port;  // 0: any free port
  bool ipv6 = false;
  bool loopback = true;  // only this machine can reach it
};

// Reads "[ADDRESS:]PORT" (an empty text is the default): ADDRESS is numeric
// IPv4, IPv6 in brackets, or "localhost". Throws UsageError.
ServeAddress parse_serve_address(std::string_view text);

}  // namespace outlets::web
