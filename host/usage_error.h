#pragma once

#include <stdexcept>
#include <string>

namespace host {

// A malformed command line: reported with the usage, exit status 2. One
// whose line says all there is to say is reported alone.
class UsageError : public std::runtime_error {
 public:
  enum class Usage { shown, not_shown };
  explicit UsageError(const std::string& message, Usage usage = Usage::shown)
      : std::runtime_error(message), usage_(usage) {}
  bool shows_usage() const { return usage_ == Usage::shown; }

 private:
  Usage usage_;
};

// The host cannot provide what was asked (no display, no port access):
// one clear line, exit status 2.
class HostUnavailable : public std::runtime_error {
 public:
  explicit HostUnavailable(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace host
