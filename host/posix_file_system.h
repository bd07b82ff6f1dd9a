#pragma once

#include <memory>
#include <string>

#include "console/file_system.h"

namespace host {

// Files of the host's own file system. Only regular files are opened; a
// device, a pipe or a socket named as a data file is refused.
class PosixFileSystem : public console::FileSystem {
 public:
  std::unique_ptr<console::HostFile> open_for_update(const std::string& path) override;
};

}  // namespace host
