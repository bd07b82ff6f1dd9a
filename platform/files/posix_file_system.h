#pragma once

#include <memory>
#include <string>

#include "console/file_system.h"

namespace platform {

// Files of the host's own file system, named in PC characters and found
// under the names the host spells in its own character set. Only regular
// files and character devices are opened; a pipe or a socket named as a
// data file is refused.
class PosixFileSystem : public console::FileSystem {
 public:
  std::unique_ptr<console::HostFile> open_for_update(const std::string& path) override;
  bool is_regular_file(const std::string& path) override;
  double monotonic_seconds() override;
};

}  // namespace platform
