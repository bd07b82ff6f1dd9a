/*
 * Decides whether an HTTP Host header names the local machine. It first removes an optional
 * numeric port, then accepts "localhost" in any case, with or without a trailing dot, the
 * bracketed "[::1]", or a dotted IPv4 address whose first byte is 127.
 */
#include "outlets/web/host_header.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace outlets::web {
namespace {

// Only the count of digits is bounded, so "99999" passes as a port.
bool all_digits(std::string_view text) {
  return !text.empty() && text.size() <= 5 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The name without its port: "[::1]:80" gives "[::1]", "localhost:80" "localhost".
bool split_port(std::string_view header, std::string_view& name) {
  // A colon before the last ']' is inside an IPv6 address, so "[::1]" has no port. An unbracketed
  // "::1" splits into "::" with port "1" and then fails.
  const std::size_t colon = header.rfind(':');
  const std::size_t bracket = header.rfind(']');
  if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket)) {
    name = header;
    return true;
  }
  if (!all_digits(header.substr(colon + 1))) return false;
  name = header.substr(0, colon);
  return true;
}

}  // namespace

bool names_loopback(std::string_view host_header) {
  std::string_view name;
  if (!split_port(host_header, name)) return false;
  if (same_letters(name, "localhost") || same_letters(name, "localhost.")) return true;
  if (name == "[::1]") return true;
  const std::string address(name);
  in_addr v4{};
  return inet_pton(AF_INET, address.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

}  // namespace outlets::web
