#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace outlets::web {

// Slows the guessing of a password, address by address: a few wrong logins
// from one address are let through, after which the address is held for a
// while, each further wrong login doubling the hold (to a limit), and its
// requests that carry a login are refused unread until the hold ends. A
// right login lets the address go; an address quiet for long is forgotten.
// Other addresses are never held for it, so that a guesser locks no one
// else out, and nothing waits: a held request is refused at once.
class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr int free_failures = 5;
  static constexpr auto first_hold = std::chrono::seconds(1);
  static constexpr auto longest_hold = std::chrono::seconds(60);
  static constexpr auto forgotten_after = std::chrono::minutes(10);
  static constexpr std::size_t address_limit = 4096;

  // How long the address is held from now; none while it is not.
  std::optional<std::chrono::seconds> held(const std::string& address, Clock::time_point now) const;
  // A login from the address was wrong.
  void failed(const std::string& address, Clock::time_point now);
  // A login from the address was right.
  void succeeded(const std::string& address) { addresses_.erase(address); }
  // The addresses it keeps, within address_limit: all the memory it holds.
  std::size_t tracked() const { return addresses_.size(); }

 private:
  struct Failures {
    int count = 0;
    Clock::time_point last{};
    Clock::time_point held_until{};
  };

  // Keeps the table within its limit: those long quiet go first, then the
  // one quiet the longest.
  void make_room(Clock::time_point now);

  std::unordered_map<std::string, Failures> addresses_;
};

}  // namespace outlets::web
