#pragma once

#include <chrono>
#include <cstdint>
#include <regex>
#include <string>
#include <string_view>

#include "tests/loopback_client.h"

// A GET answered and closed: its body, its status in `status`.
inline std::string fetch(std::uint16_t port, std::string_view path, int& status) {
  LoopbackClient client(port);
  client.send(get_request(path));
  client.receive_until_closed(std::chrono::seconds(5));
  status = client.status();
  return client.body();
}

// One sample's value in a /metrics text, -1 when it holds none of that name.
inline double metric(const std::string& metrics, const std::string& name) {
  const std::regex line("(^|\n)" + std::regex_replace(name, std::regex(R"([{}"])"), R"(\$&)") + " ([^\n]+)\n");
  std::smatch match;
  if (!std::regex_search(metrics, match, line)) return -1;
  return std::stod(match[2]);
}
