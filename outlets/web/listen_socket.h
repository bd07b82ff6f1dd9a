#pragma once

#include <cstdint>

#include "outlets/web/serve_address.h"
#include "outlets/web/descriptor.h"

namespace outlets::web {

// A socket listening on the address; the port the system gave when 0 was asked.
struct ListenSocket {
  Descriptor descriptor;
  std::uint16_t port = 0;
};

// Throws std::runtime_error naming the address and the reason.
ListenSocket open_listen_socket(const ServeAddress& address);

}  // namespace outlets::web
