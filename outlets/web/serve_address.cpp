/*
 * Parses the --serve option into a ServeAddress. parse_serve_address splits off the port at the
 * last colon, checks the brackets around an IPv6 address and maps "localhost" to 127.0.0.1.
 * set_numeric_address then uses inet_pton to settle the address family and whether the address is
 * loopback. Bad input throws console::UsageError naming the whole option text.
 */
#include "outlets/web/serve_address.h"

#include <arpa/inet.h>

#include <charconv>

#include "console/usage_error.h"

namespace outlets::web {
namespace {

std::uint16_t parse_port(std::string_view text, std::string_view whole) {
  unsigned port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  // Worked cases: "8080x" fails because parsing stops early, "70000" is above range, and "-1" is
  // not accepted for an unsigned value.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() || port > 65535) {
    throw console::UsageError("bad port in --serve=" + std::string(whole) + " (0 to 65535)");
  }
  return static_cast<std::uint16_t>(port);
}

void set_numeric_address(std::string_view text, std::string_view whole, ServeAddress& result) {
  const std::string address(text);
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
    result.ipv6 = false;
    result.loopback = (ntohl(v4.s_addr) >> 24) == 127;
  } else if (inet_pton(AF_INET6, address.c_str(), &v6) == 1) {
    result.ipv6 = true;
    const bool mapped_v4 = IN6_IS_ADDR_V4MAPPED(&v6);
    // Both ::1 and an IPv4-mapped ::ffff:127.x.y.z count as loopback.
    result.loopback = IN6_IS_ADDR_LOOPBACK(&v6) || (mapped_v4 && v6.s6_addr[12] == 127);
  } else {
    throw console::UsageError("bad address in --serve=" + std::string(whole) + " (numeric IPv4, [IPv6] or localhost)");
  }
  result.address = address;
}

}  // namespace

ServeAddress parse_serve_address(std::string_view text) {
  ServeAddress result;
  if (text.empty()) return result;
  // Splitting at the last colon lets "[::1]:80" keep its inner colons in the address.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) {
    // A text without a colon is just a port, and the default address is kept.
    result.port = parse_port(text, text);
    return result;
  }
  std::string_view address = text.substr(0, colon);
  result.port = parse_port(text.substr(colon + 1), text);
  const bool bracketed = address.size() >= 2 && address.front() == '[' && address.back() == ']';
  if (bracketed) {
    address = address.substr(1, address.size() - 2);
    if (address.find(':') == std::string_view::npos) {
      throw console::UsageError("bad address in --serve=" + std::string(text) + " (brackets hold an IPv6 address)");
    }
  } else if (address.find(':') != std::string_view::npos) {
    throw console::UsageError("bad address in --serve=" + std::string(text) + " (write an IPv6 address in brackets)");
  }
  if (address == "localhost") address = "127.0.0.1";
  set_numeric_address(address, text, result);
  return result;
}

}  // namespace outlets::web
