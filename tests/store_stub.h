/*
 * One background thread accepts connections one at a time on a loopback port chosen by the kernel.
 * For each it reads a single request up to its Content-Length, and under the mutex it records the
 * body and asks answer_ for a status. It then replies as told and closes the connection. A pipe
 * serves as the stop signal: the destructor writes to it, which wakes every poll in wait_for, so
 * serve and any held connection return and the thread can be joined.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A time-series store's write endpoint on 127.0.0.1 that answers each post
// as the test says: an HTTP status, close_silently (the connection closed
// without an answer) or hold (no answer until the stub ends). It keeps every
// post's body in order.
class StoreStub {
 public:
  // Zero and negative values are not HTTP statuses, so serve reads these two as actions instead of
  // status codes.
  static constexpr int close_silently = 0;
  static constexpr int hold = -1;
  using Answer = std::function<int(const std::string& body)>;

  explicit StoreStub(Answer answer) : answer_(std::move(answer)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(listener_, 16);
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    // sin_port was zero from value-initialisation, so bind took any free port and getsockname
    // reads back which one.
    port_ = ntohs(address.sin_port);
    if (::pipe(stop_) != 0) stop_[0] = stop_[1] = -1;
    thread_ = std::thread([this] { serve(); });
  }
  ~StoreStub() {
    // The byte is never read, so stop_[0] stays readable and every later wait_for returns false at
    // once.
    [[maybe_unused]] const auto written = ::write(stop_[1], "x", 1);
    thread_.join();
    ::close(listener_);
    ::close(stop_[0]);
    ::close(stop_[1]);
  }
  StoreStub(const StoreStub&) = delete;
  StoreStub& operator=(const StoreStub&) = delete;

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/write"; }
  void answer_with(Answer answer) {
    const std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }
  std::vector<std::string> bodies() const {
    const std::lock_guard lock(mutex_);
    return bodies_;
  }
  // The bodies of the posts answered 2xx, one after the other.
  std::string taken() const {
    const std::lock_guard lock(mutex_);
    return taken_;
  }

 private:
  // Waits for the socket to be readable; false once the stub ends.
  bool wait_for(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    // This also returns false when poll itself fails.
    return ::poll(fds, 2, -1) > 0 && !(fds[1].revents & POLLIN);
  }

  void serve() {
    while (wait_for(listener_)) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      std::string body;
      const bool whole = read_request(client, body);
      // An incomplete request is neither recorded nor answered; it is simply closed.
      int status = close_silently;
      if (whole) {
        const std::lock_guard lock(mutex_);
        bodies_.push_back(body);
        // answer_ runs under the lock, so a replacement from answer_with applies from the next
        // request. Calling bodies() or taken() inside an answer would block on the same mutex.
        status = answer_(body);
        if (status >= 200 && status < 300) taken_ += body;
      }
      // For hold the connection stays open and unanswered until the stub is destroyed.
      if (status == hold) wait_for(stop_[0]);
      if (status > 0) {
        // Only statuses of 300 and above carry a body: 204 gives "Content-Length: 0", while 500
        // gives the 19 bytes of "refused by the stub".
        const std::string words = status < 300 ? "" : "refused by the stub";
        const std::string reply = "HTTP/1.1 " + std::to_string(status) + " Stub\r\nContent-Length: " +
                                  std::to_string(words.size()) + "\r\nConnection: close\r\n\r\n" + words;
        [[maybe_unused]] const auto written = ::write(client, reply.data(), reply.size());
      }
      ::close(client);
    }
  }

  bool read_request(int client, std::string& body) {
    std::string request;
    char buffer[65536];
    std::size_t header_end = std::string::npos;
    std::size_t length = 0;
    while (true) {
      if (header_end == std::string::npos) {
        header_end = request.find("\r\n\r\n");
        if (header_end != std::string::npos) {
          const std::size_t at = request.find("Content-Length: ");
          // A request whose headers have no Content-Length counts as incomplete.
          if (at == std::string::npos || at > header_end) return false;
          // The offset skips the 16 characters of "Content-Length: ", and stoul stops at the
          // following "\r".
          length = std::stoul(request.substr(at + 16));
        }
      }
      // Headers ending at offset 100 with a length of 20 need 124 bytes before the body is cut
      // out.
      if (header_end != std::string::npos && request.size() >= header_end + 4 + length) {
        body = request.substr(header_end + 4, length);
        return true;
      }
      if (!wait_for(client)) return false;
      const ssize_t got = ::read(client, buffer, sizeof buffer);
      // The peer closing or a read error before the whole body has arrived ends the request as
      // incomplete.
      if (got <= 0) return false;
      request.append(buffer, static_cast<std::size_t>(got));
    }
  }

  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  mutable std::mutex mutex_;
  Answer answer_;
  std::vector<std::string> bodies_;
  std::string taken_;
  std::thread thread_;
};
