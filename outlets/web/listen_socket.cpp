/*
 * Opens a nonblocking, close-on-exec TCP socket, binds it to the given IPv4 or IPv6 address and
 * sets it listening. It then reads back the port actually bound, so a request for port 0 learns
 * the port the system chose. Any failing step throws through fail with errno's text.
 */
#include "outlets/web/listen_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

namespace outlets::web {
namespace {

[[noreturn]] void fail(const ServeAddress& address) {
  // errno is copied first, because building the message could change it.
  const int error = errno;
  throw std::runtime_error("cannot listen on " + address.address + " port " + std::to_string(address.port) + ": " +
                           std::strerror(error));
}

}  // namespace

ListenSocket open_listen_socket(const ServeAddress& address) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  if (address.ipv6) {
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(address.port);
    inet_pton(AF_INET6, address.address.c_str(), &v6->sin6_addr);
    length = sizeof *v6;
  } else {
    auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(address.port);
    inet_pton(AF_INET, address.address.c_str(), &v4->sin_addr);
    length = sizeof *v4;
  }
  Descriptor listening(socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!listening.valid()) fail(address);
  const int descriptor = listening.get();
  const int on = 1;
  // SO_REUSEADDR lets a restarted server bind the port again while earlier connections to it are
  // still in TIME_WAIT.
  setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(descriptor, reinterpret_cast<const sockaddr*>(&storage), length) != 0) fail(address);
  // Up to 128 connections may wait to be accepted.
  if (listen(descriptor, 128) != 0) fail(address);
  sockaddr_storage bound{};
  socklen_t bound_length = sizeof bound;
  if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&bound), &bound_length) != 0) fail(address);
  const std::uint16_t port = bound.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&bound)->sin6_port
                                                          : reinterpret_cast<const sockaddr_in*>(&bound)->sin_port;
  // The port comes back in network order and is converted with ntohs. The Descriptor moves out, so
  // the caller owns the socket.
  return {std::move(listening), ntohs(port)};
}

}  // namespace outlets::web
