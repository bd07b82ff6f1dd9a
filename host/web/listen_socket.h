#pragma once

#include <cstdint>

#include "host/serve_address.h"

namespace host::web {

// A socket listening on the address; the port the system gave when 0 was asked.
struct ListenSocket {
  int descriptor = -1;
  std::uint16_t port = 0;
};

// Throws std::runtime_error naming the address and the reason.
ListenSocket open_listen_socket(const ServeAddress& address);

}  // namespace host::web
