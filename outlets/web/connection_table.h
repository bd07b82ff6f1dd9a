#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace outlets::web {

// Who holds the server's places, and who makes way when they run short.
// A connection holds a place from its start to its close. One waiting for
// its next request holds it idly, and is the one to make way: one that
// has not logged in (where a login is asked) before one that has, and of
// those the one idle the longest. No address holds more than its share,
// so that no one client can crowd out the others; nor do streams, which
// hold their places for long, so that requests always find room.
class ConnectionTable {
 public:
  struct Limits {
    std::size_t connections = 64;
    std::size_t connections_per_address = 32;
    std::size_t streams = 32;
    std::size_t streams_per_address = 16;
  };
  using Id = std::uintptr_t;

  ConnectionTable(const Limits& limits, bool login_asked) : limits_(limits), login_asked_(login_asked) {}

  // A new connection from `address` (any bytes that name it): it takes a
  // place, and the idle connection to give up for it, if one must, is
  // returned. With none to give up it holds no place.
  std::optional<Id> open(Id id, std::string address);
  void close(Id id);
  // Given up for another reason: it no longer holds its place.
  void give_up(Id id);

  void answering(Id id);
  void idle(Id id);
  void streaming(Id id);
  // Logged in: a request with the login came. A connection without a place
  // takes one now if an idle one can make way; the connection to give up is
  // returned, and whether it holds a place now.
  std::optional<Id> logged_in(Id id, bool& placed);

  bool placed(Id id) const;
  // Whether it may become a stream.
  bool room_for_stream(Id id) const;

 private:
  enum class Use { idle, answering, streaming };
  struct Entry {
    std::string address;
    Use use = Use::idle;
    bool logged_in = false;
    bool placed = false;
    std::uint64_t idle_since = 0;  // in the order connections went idle
  };

  // Makes room for one more from `address`: whether there is, and who was
  // given up for it.
  bool make_room(const std::string& address, std::optional<Id>& given_up);
  std::optional<Id> longest_idle(const std::string* address) const;
  std::size_t count(const std::string* address, bool streams_only) const;

  Limits limits_;
  bool login_asked_;
  std::unordered_map<Id, Entry> entries_;
  std::uint64_t idle_order_ = 0;
};

}  // namespace outlets::web
