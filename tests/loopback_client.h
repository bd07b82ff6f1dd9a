#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

// A plain TCP client of a server on 127.0.0.1, for tests that send
// requests exactly as they want them, whole, broken or not at all.
class LoopbackClient {
 public:
  // `receive_buffer`, when given, keeps what the server can send ahead of
  // the client's reads that small; `source`, when given, is the loopback
  // address it connects from.
  explicit LoopbackClient(std::uint16_t port, int receive_buffer = 0, const char* source = nullptr)
      : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (receive_buffer > 0) setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    if (source) {
      sockaddr_in from{};
      from.sin_family = AF_INET;
      inet_pton(AF_INET, source, &from.sin_addr);
      bind(socket_, reinterpret_cast<const sockaddr*>(&from), sizeof from);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~LoopbackClient() { close(socket_); }
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  bool connected() const { return connected_; }
  std::uint16_t local_port() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
  }
  // Closed or reset by the server, seen without reading what came before.
  bool hung_up() const {
    pollfd wanted{socket_, POLLRDHUP, 0};
    return poll(&wanted, 1, 0) == 1 && (wanted.revents & (POLLRDHUP | POLLHUP | POLLERR));
  }

  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t sent = ::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (sent <= 0) return false;
      bytes.remove_prefix(std::size_t(sent));
    }
    return true;
  }

  // Reads what arrives until the server closes or `limit` passes; false
  // when the limit passed with the connection still open.
  bool receive_until_closed(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (receive_some(end)) {
    }
    return closed_;
  }

  // Reads until `text` has arrived (true), or the server closes or `limit` passes.
  bool receive_until(std::string_view text, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (received_.find(text) == std::string::npos) {
      if (!receive_some(end)) return false;
    }
    return true;
  }

  // One read, waiting at most until `end`; false when nothing more can come by then.
  bool receive_some(std::chrono::steady_clock::time_point end) {
    if (closed_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd wanted{socket_, POLLIN, 0};
    if (poll(&wanted, 1, int(left.count())) != 1) return false;
    char buffer[16384];
    const ssize_t got = ::recv(socket_, buffer, sizeof buffer, 0);
    if (got <= 0) {
      closed_ = true;
      return false;
    }
    received_.append(buffer, std::size_t(got));
    return true;
  }

  const std::string& received() const { return received_; }
  bool closed() const { return closed_; }
  // The status code of the first answer, 0 before one arrived.
  int status() const {
    if (received_.size() < 12 || received_.compare(0, 5, "HTTP/") != 0) return 0;
    return std::stoi(received_.substr(9, 3));
  }
  // The body of a whole answer that ended with the connection.
  std::string body() const {
    const std::size_t end_of_head = received_.find("\r\n\r\n");
    return end_of_head == std::string::npos ? std::string() : received_.substr(end_of_head + 4);
  }
  // The body of an answer in chunks, put together, as far as it is whole;
  // `ended` tells whether the last, empty chunk came.
  std::string dechunked_body(bool& ended) const {
    ended = false;
    std::string whole;
    const std::string chunks = body();
    std::size_t at = 0;
    for (;;) {
      const std::size_t line_end = chunks.find("\r\n", at);
      if (line_end == std::string::npos) return whole;
      const std::size_t size = std::stoul(chunks.substr(at, line_end - at), nullptr, 16);
      if (size == 0) {
        ended = chunks.compare(line_end, 4, "\r\n\r\n") == 0;
        return whole;
      }
      if (line_end + 2 + size + 2 > chunks.size()) return whole;
      whole += chunks.substr(line_end + 2, size);
      at = line_end + 2 + size + 2;
    }
  }

 private:
  int socket_;
  bool connected_ = false;
  bool closed_ = false;
  std::string received_;
};

// A whole GET the way a plain client sends it, answered and closed.
inline std::string get_request(std::string_view path, std::string_view extra_headers = "") {
  return "GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
         std::string(extra_headers) + "\r\n";
}
