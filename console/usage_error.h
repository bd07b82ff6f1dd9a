#pragma once

#include <stdexcept>
#include <string>

namespace console {

// A malformed command line, or one that asks for what cannot be had (a
// recording the file lacks): reported on one line, exit status 2. The host's
// options and a program's own arguments both throw it.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace console
