#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace platform {

// The service manager that started the program, when one listens on
// NOTIFY_SOCKET: it is sent the program's state as "NAME=value" lines
// (READY=1, STATUS=..., WATCHDOG=1, STOPPING=1). Without NOTIFY_SOCKET
// nothing is sent.
class ServiceManager {
 public:
  // Reads the environment once.
  ServiceManager();

  bool listening() const { return listening_; }
  // How long the manager waits for the next watchdog message before it
  // ends the program; none when it does not watch.
  std::optional<std::chrono::microseconds> watchdog_interval() const { return watchdog_; }

  void notify(std::string_view message) const;

 private:
  bool listening_ = false;
  std::optional<std::chrono::microseconds> watchdog_;
};

}  // namespace platform
