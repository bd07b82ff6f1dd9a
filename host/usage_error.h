#pragma once

#include <stdexcept>
#include <string>

namespace host {

// A malformed command line: reported on one line, exit status 2.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// The host cannot provide what was asked (no display, no port access):
// one clear line, exit status 2.
class HostUnavailable : public std::runtime_error {
 public:
  explicit HostUnavailable(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace host
