/*
 * Keeps one entry per connection with its address, use, login and whether it holds a place, and
 * picks who makes way when places run short. open and logged_in call make_room, which either finds
 * room under the limits or marks one idle connection as no longer placed and returns its id to the
 * caller. Only placed entries count toward any limit, so an entry given up stops counting at once
 * but stays until close. idle_order_ stamps each new or idle connection, ordering who has been
 * idle longest.
 */
#include "outlets/web/connection_table.h"

#include <utility>

namespace outlets::web {

std::optional<ConnectionTable::Id> ConnectionTable::open(Id id, std::string address) {
  std::optional<Id> given_up;
  // Room is sought before the entry exists, so the new connection does not count against itself.
  const bool room = make_room(address, given_up);
  Entry& entry = entries_[id];
  // Where no login is asked, every connection counts as logged in, so none is put before another
  // for that.
  entry = Entry{std::move(address), Use::idle, !login_asked_, room, ++idle_order_};
  return given_up;
}

void ConnectionTable::close(Id id) { entries_.erase(id); }

void ConnectionTable::give_up(Id id) {
  if (const auto found = entries_.find(id); found != entries_.end()) found->second.placed = false;
}

void ConnectionTable::answering(Id id) {
  if (const auto found = entries_.find(id); found != entries_.end()) found->second.use = Use::answering;
}

void ConnectionTable::idle(Id id) {
  if (const auto found = entries_.find(id); found != entries_.end()) {
    found->second.use = Use::idle;
    // Restamped so that the idle time counts from now.
    found->second.idle_since = ++idle_order_;
  }
}

void ConnectionTable::streaming(Id id) {
  if (const auto found = entries_.find(id); found != entries_.end()) found->second.use = Use::streaming;
}

std::optional<ConnectionTable::Id> ConnectionTable::logged_in(Id id, bool& placed) {
  std::optional<Id> given_up;
  const auto found = entries_.find(id);
  if (found == entries_.end()) {
    // An unknown id holds no place and gives none up.
    placed = false;
    return given_up;
  }
  Entry& entry = found->second;
  entry.logged_in = true;
  // Not counted while it looks for room.
  if (!entry.placed) entry.placed = make_room(entry.address, given_up);
  placed = entry.placed;
  return given_up;
}

bool ConnectionTable::placed(Id id) const {
  const auto found = entries_.find(id);
  return found != entries_.end() && found->second.placed;
}

bool ConnectionTable::room_for_stream(Id id) const {
  const auto found = entries_.find(id);
  if (found == entries_.end() || !found->second.placed) return false;
  // Both the whole server's streams and the address's own must be under their limits.
  return count(nullptr, true) < limits_.streams && count(&found->second.address, true) < limits_.streams_per_address;
}

bool ConnectionTable::make_room(const std::string& address, std::optional<Id>& given_up) {
  const std::string* crowded = nullptr;
  // An address at its share may only take an idle place of its own, even while the server has
  // room.
  if (count(&address, false) >= limits_.connections_per_address) {
    crowded = &address;
  } else if (count(nullptr, false) < limits_.connections) {
    return true;
  }
  // With the server full, any address's idle connection may make way.
  given_up = longest_idle(crowded);
  if (!given_up) return false;
  // Unplaced here; the caller, told through given_up, deals with the connection itself.
  entries_[*given_up].placed = false;
  return true;
}

// Of the idle connections (of the address, when given), one that has not
// logged in before one that has, then the one idle the longest.
std::optional<ConnectionTable::Id> ConnectionTable::longest_idle(const std::string* address) const {
  std::optional<Id> found;
  const Entry* best = nullptr;
  for (const auto& [id, entry] : entries_) {
    // Only placed, idle connections may make way.
    if (!entry.placed || entry.use != Use::idle || (address && entry.address != *address)) continue;
    // One not logged in comes first; between equals, the smaller idle_since, idle the longest.
    const bool sooner = !best || (entry.logged_in != best->logged_in ? !entry.logged_in
                                                                      : entry.idle_since < best->idle_since);
    if (sooner) {
      best = &entry;
      found = id;
    }
  }
  return found;
}

std::size_t ConnectionTable::count(const std::string* address, bool streams_only) const {
  std::size_t held = 0;
  for (const auto& [id, entry] : entries_) {
    // Entries given up no longer count; streams_only counts streaming ones alone.
    if (!entry.placed || (streams_only && entry.use != Use::streaming)) continue;
    if (!address || entry.address == *address) ++held;
  }
  return held;
}

}  // namespace outlets::web
