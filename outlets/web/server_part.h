#pragma once

#include <chrono>
#include <optional>

namespace outlets::web {

using ServerClock = std::chrono::steady_clock;

// One concern of the web server, run on the server's thread: it keeps its
// own state, and tells the server's loop when it next has work of its own,
// so that the loop sleeps until then or until a request or an event comes.
class ServerPart {
 public:
  virtual ~ServerPart() = default;
  // The next moment it has work of its own, if any.
  virtual std::optional<ServerClock::time_point> next_due() const = 0;
  // Does the work that has fallen due by now.
  virtual void run_due(ServerClock::time_point now) = 0;
};

}  // namespace outlets::web
