#include "platform/files/file_when_present.h"

#include <sys/stat.h>

#include <stdexcept>

namespace platform {

FileWhenPresent::FileWhenPresent(std::string path) : path_(std::move(path)) { open_if_present(); }

// Only a regular file is opened: anything else at the name (a FIFO that
// would hold the opening until a writer came) is taken as no file.
bool FileWhenPresent::open_if_present() {
  struct stat status {};
  if (::stat(path_.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  try {
    file_.emplace(path_);
  } catch (const std::runtime_error&) {
    // One that cannot be read is as good as none; it is tried again at the
    // next look.
    return false;
  }
  return true;
}

console::DataSource::Change FileWhenPresent::look() {
  if (file_) return file_->look();
  return open_if_present() ? Change::started : Change::none;
}

std::string_view FileWhenPresent::bytes(std::uint64_t offset, std::uint64_t length) {
  return file_ ? file_->bytes(offset, length) : std::string_view();
}

}  // namespace platform
