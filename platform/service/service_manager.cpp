#include "platform/service/service_manager.h"

#include <systemd/sd-daemon.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace platform {

ServiceManager::ServiceManager() : listening_(std::getenv("NOTIFY_SOCKET") != nullptr) {
  std::uint64_t microseconds = 0;
  if (listening_ && sd_watchdog_enabled(0, &microseconds) > 0) {
    watchdog_ = std::chrono::microseconds(static_cast<std::int64_t>(microseconds));
  }
}

// A manager that has gone away is no reason to stop recording: the result
// is not looked at.
void ServiceManager::notify(std::string_view message) const {
  if (!listening_) return;
  sd_notify(0, std::string(message).c_str());
}

}  // namespace platform
