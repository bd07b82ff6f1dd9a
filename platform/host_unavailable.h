#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The host cannot provide what was asked (no display, no port access):
// one clear line, exit status 2.
class HostUnavailable : public std::runtime_error {
 public:
  explicit HostUnavailable(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace platform
