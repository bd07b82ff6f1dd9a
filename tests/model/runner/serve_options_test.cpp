/*
 * Checks how a serve address text becomes an address, a port and IPv6 and loopback flags, and when
 * the host option parser accepts `--serve` and `--serve-auth`. The first two tests call
 * `parse_serve_address` directly with tables of good and bad texts. The third goes through
 * `runner::parse_options` by way of a small helper that picks the board use. Every refusal is
 * expected to come out as `console::UsageError`.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "runner/options.h"
#include "outlets/web/serve_address.h"
#include "console/usage_error.h"

namespace {

TEST(ServeOptions, AddressesAndPorts) {
  struct Case {
    std::string_view text;
    std::string address;
    std::uint16_t port;
    bool ipv6;
    bool loopback;
  };
  const Case cases[] = {
      {"", "127.0.0.1", 8627, false, true},
      {"0", "127.0.0.1", 0, false, true},
      {"9100", "127.0.0.1", 9100, false, true},
      {"127.0.0.2:80", "127.0.0.2", 80, false, true},
      {"localhost:8080", "127.0.0.1", 8080, false, true},
      {"0.0.0.0:8627", "0.0.0.0", 8627, false, false},
      {"192.168.1.20:65535", "192.168.1.20", 65535, false, false},
      {"[::1]:8627", "::1", 8627, true, true},
      {"[::]:8627", "::", 8627, true, false},
      {"[::ffff:127.0.0.1]:1", "::ffff:127.0.0.1", 1, true, true},
  };
  for (const Case& c : cases) {
    const outlets::web::ServeAddress address = outlets::web::parse_serve_address(c.text);
    // Streaming the text names the failing row, since every row shares these lines.
    EXPECT_EQ(address.address, c.address) << c.text;
    EXPECT_EQ(address.port, c.port) << c.text;
    EXPECT_EQ(address.ipv6, c.ipv6) << c.text;
    EXPECT_EQ(address.loopback, c.loopback) << c.text;
  }
}

TEST(ServeOptions, BadAddressesAreUsageErrors) {
  // These fail in different ways: a port past 65535 or below zero, no port or no host around the
  // colon, unbracketed IPv6, bracketed IPv4, a host name other than localhost, a three-part IPv4,
  // a bracket with no port, and trailing letters.
  for (std::string_view bad : {"65536", "-1", "http", "127.0.0.1:", ":8627", "::1:8627", "[127.0.0.1]:80",
                               "example.com:80", "1.2.3:80", "[::1]", "127.0.0.1:80x"}) {
    EXPECT_THROW(outlets::web::parse_serve_address(bad), console::UsageError) << bad;
  }
}

// Defaults to `BoardUse::board`, the only use in which these tests expect serving to be taken.
runner::HostOptions parse(std::vector<std::string_view> arguments, runner::BoardUse use = runner::BoardUse::board) {
  return runner::parse_options(arguments, use);
}

TEST(ServeOptions, ServingIsAskedForAndGuarded) {
  // Without `--serve` the optional stays empty; `--serve` alone gives the default port.
  EXPECT_FALSE(parse({}).serve);
  ASSERT_TRUE(parse({"--serve"}).serve);
  EXPECT_EQ(parse({"--serve"}).serve->port, 8627);
  // A non-loopback address is taken here because `--serve-auth` comes with it.
  const runner::HostOptions beyond = parse({"--serve=0.0.0.0:9000", "--serve-auth=/etc/model627/web"});
  EXPECT_FALSE(beyond.serve->loopback);
  EXPECT_EQ(beyond.serve_auth, "/etc/model627/web");

  // Refused in turn: a non-loopback address without auth, auth without serving, an empty or
  // missing auth value, and the IPv6 any-address without auth.
  const std::vector<std::vector<std::string_view>> bad = {
      {"--serve=0.0.0.0:9000"}, {"--serve-auth=file"}, {"--serve", "--serve-auth="}, {"--serve", "--serve-auth"}, {"--serve=[::]:1"}};
  for (const auto& arguments : bad) EXPECT_THROW(parse(arguments), console::UsageError) << arguments.back();
  // With `BoardUse::none`, either option alone is refused.
  EXPECT_THROW(parse({"--serve"}, runner::BoardUse::none), console::UsageError);
  EXPECT_THROW(parse({"--serve-auth=f"}, runner::BoardUse::none), console::UsageError);
}

}  // namespace
