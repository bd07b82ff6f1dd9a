/*
 * Sends an export either straight to a descriptor (a duplicate of standard output, or an existing
 * file that is not regular) or to a temporary file beside the target. For the temporary file,
 * finish() syncs it, closes it and renames it over the target. Every failure throws with the text
 * of errno. The destructor closes an unfinished descriptor and removes any temporary file left, so
 * an export dropped before finish() leaves the target as it was.
 */
#include "platform/files/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

// The permissions a file created by open(..., 0666) would be given.
mode_t new_file_mode() {
  // The umask can only be read by setting it, so it is set to 0 and put back at once; a mask of
  // 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The file a name leads to: a temporary file is put beside the file itself
// and renamed onto it, so that a symbolic link (/dev/stdout redirected to a
// file, say) stays a link.
std::string file_named(const std::string& path) {
  struct stat link {};
  // A name that is not a link, or that lstat cannot see, is used as given.
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string file = resolved;
  std::free(resolved);
  return file;
}

}  // namespace

ExportFile::ExportFile(std::string path) : path_(file_named(path)) {
  if (path_ == standard_output) {
    path_ = "standard output";
    // A duplicate, so closing it leaves the process's own standard output open.
    descriptor_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (descriptor_ < 0) fail();
    return;
  }
  struct stat target {};
  const bool exists = stat(path_.c_str(), &target) == 0;
  if (exists && !S_ISREG(target.st_mode)) {
    // Opened without creating or truncating, and written in place.
    descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (descriptor_ < 0) fail();
    return;
  }
  temporary_ = path_ + ".partial-XXXXXX";
  // mkostemp writes the chosen characters over the X's, so temporary_ holds the real name used
  // later to rename and unlink.
  descriptor_ = mkostemp(temporary_.data(), O_CLOEXEC);
  if (descriptor_ < 0) {
    temporary_.clear();
    fail();
  }
  // Keeps the permission bits of the file being replaced, or gives those a fresh open(..., 0666)
  // would.
  fchmod(descriptor_, exists ? (target.st_mode & 07777) : new_file_mode());
}

ExportFile::~ExportFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (!temporary_.empty()) unlink(temporary_.c_str());
}

void ExportFile::fail() const { throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno)); }

void ExportFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write of zero bytes is reported as a full disk, so the message has a reason.
      if (written == 0) errno = ENOSPC;
      fail();
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void ExportFile::finish() {
  if (temporary_.empty()) {
    const int descriptor = descriptor_;
    // Reset before close, so the destructor does not close the descriptor again when the close
    // fails and throws.
    descriptor_ = -1;
    if (::close(descriptor) != 0) fail();
    return;
  }
  // Synced before the rename, so the name never leads to a file whose data is not yet on disk.
  if (fsync(descriptor_) != 0) fail();
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (::close(descriptor) != 0 || rename(temporary_.c_str(), path_.c_str()) != 0) fail();
  // Cleared so the destructor does not unlink the name that is now the target's.
  temporary_.clear();
}

}  // namespace platform
