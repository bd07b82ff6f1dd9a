/*
 * Reads an Authorization header of the Basic scheme: the value is trimmed of spaces and tabs, the
 * scheme before the first space or tab is matched in any case, the rest is base64-decoded, and the
 * decoded bytes are split at their first colon into user and password. Any failing step gives no
 * login.
 */
#include "outlets/web/basic_login.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace outlets::web {
namespace {

// The value of a standard base64 character, 0 to 63; -1 for anything else, '=' included.
int base64_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Standard base64 with its padding; none for anything else.
std::optional<std::string> base64_decoded(std::string_view text) {
  // Unpadded base64 is refused, since its length is not a multiple of four.
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  std::string bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    const int digit = base64_digit(text[i]);
    // An '=' or other character anywhere before the padding refuses the whole value.
    if (digit < 0) return std::nullopt;
    bits = (bits << 6) | std::uint32_t(digit);
    if (++count == 4) {
      bytes += char(bits >> 16);
      bytes += char(bits >> 8);
      bytes += char(bits);
      bits = 0;
      count = 0;
    }
  }
  // Three digits left hold 18 bits, two bytes; two hold 12 bits, one byte: "YQ==" ends with count
  // 2.
  if (count == 3) {
    bytes += char(bits >> 10);
    bytes += char(bits >> 2);
  } else if (count == 2) {
    bytes += char(bits >> 4);
  }
  return bytes;
}

bool is_space(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

bool names_basic(std::string_view scheme) {
  constexpr std::string_view basic = "basic";
  // Only the scheme is lowered, so "BASIC" and "Basic" both match.
  return scheme.size() == basic.size() && std::equal(scheme.begin(), scheme.end(), basic.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == b;
         });
}

}  // namespace

std::optional<std::pair<std::string, std::string>> basic_login(std::string_view authorization) {
  authorization = trimmed(authorization);
  const std::size_t space = authorization.find_first_of(" \t");
  // A value with no space or tab has no credentials.
  if (space == std::string_view::npos || !names_basic(authorization.substr(0, space))) return std::nullopt;
  const std::optional<std::string> decoded = base64_decoded(trimmed(authorization.substr(space)));
  if (!decoded) return std::nullopt;
  const std::size_t colon = decoded->find(':');
  if (colon == std::string::npos) return std::nullopt;
  // Split at the first colon: the password may hold colons, the user may not.
  return std::make_pair(decoded->substr(0, colon), decoded->substr(colon + 1));
}

}  // namespace outlets::web
