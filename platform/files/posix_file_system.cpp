#include "platform/files/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string_view>

#include "console/fault.h"
#include "platform/files/host_file_name.h"

namespace platform {
namespace {

namespace message = console::fault_message;

std::string_view message_for(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return message::path_not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return message::path_file_access_error;
    case EMFILE:
    case ENFILE:
      return message::too_many_files;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return message::disk_full;
    case EIO:
      return message::device_io_error;
    case ENAMETOOLONG:
      return message::bad_file_name;
    default:
      return message::unprintable_error;
  }
}

[[noreturn]] void fail(int error) { throw console::Fault(message_for(error)); }

class PosixFile : public console::HostFile {
 public:
  PosixFile(int fd, bool readable) : fd_(fd), readable_(readable) {}
  ~PosixFile() override { ::close(fd_); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::uint64_t size() override {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) fail(errno);
    return static_cast<std::uint64_t>(status.st_size);
  }

  // A file that may only be written reads as empty.
  std::size_t read_at(std::uint64_t offset, std::uint8_t* data, std::size_t size) override {
    if (!readable_) return 0;
    std::size_t done = 0;
    while (done < size) {
      ssize_t got = ::pread(fd_, data + done, size - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) fail(errno);
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  std::size_t write(const std::uint8_t* data, std::size_t size) override {
    std::size_t done = 0;
    while (done < size) {
      ssize_t put = ::write(fd_, data + done, size - done);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) fail(errno);
      if (put == 0) break;
      done += static_cast<std::size_t>(put);
    }
    return done;
  }

  void seek(std::uint64_t offset) override {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) fail(errno);
  }

  void truncate(std::uint64_t size) override {
    while (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
      if (errno != EINTR) fail(errno);
    }
  }

  // Devices such as /dev/null have nothing to make durable and say so.
  void sync() override {
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) fail(errno);
  }

 private:
  int fd_;
  bool readable_;
};

// O_NONBLOCK only keeps the open of a FIFO from waiting for a reader; such a
// file is refused right after, and the flag is cleared again for the files
// and character devices that are kept.
constexpr int common_flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

struct Opened {
  int fd = -1;
  bool readable = true;
  bool created = false;
};

// An existing file, for reading and writing, or for writing only when that
// is all it allows.
Opened open_existing(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | common_flags);
  if (fd >= 0 || errno != EACCES) return {fd, true};
  return {::open(path.c_str(), O_WRONLY | common_flags), false};
}

// A new file's name lives in its folder: the folder is made durable too, so
// that a power cut right after cannot lose the file with every record in it.
// A folder the program may not read is left as it is.
void sync_folder_of(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (synced != 0 && error != EINVAL && error != EROFS) fail(error);
}

// O_EXCL creates only a new file and never follows a symbolic link, so a
// dangling link cannot make a file appear somewhere the user did not name.
Opened open_or_create(const std::string& path) {
  Opened opened = open_existing(path);
  if (opened.fd >= 0 || errno != ENOENT) return opened;
  opened.fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | common_flags, 0666);
  opened.created = opened.fd >= 0;
  if (opened.fd >= 0 || errno != EEXIST) return opened;
  // Something appeared under the name meanwhile: a file made by another
  // program, or a link that leads nowhere.
  opened = open_existing(path);
  if (opened.fd < 0 && errno == ENOENT) errno = EACCES;
  return opened;
}

bool locked_by_another_program(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

std::string_view refusal_of_open_file(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return message_for(errno);
  // A character device (/dev/null, /dev/full, a serial line) takes text as
  // a file does; pipes, sockets and block devices are not data files.
  if (!S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode)) return message::device_unavailable;
  if (locked_by_another_program(fd)) return message::permission_denied;
  return {};
}

}  // namespace

std::unique_ptr<console::HostFile> PosixFileSystem::open_for_update(const std::string& path) {
  Opened opened = open_or_create(host_file_name(path));
  if (opened.fd < 0) fail(errno);
  std::string_view refusal = refusal_of_open_file(opened.fd);
  if (!refusal.empty()) {
    ::close(opened.fd);
    throw console::Fault(refusal);
  }
  ::fcntl(opened.fd, F_SETFL, ::fcntl(opened.fd, F_GETFL) & ~O_NONBLOCK);
  auto file = std::make_unique<PosixFile>(opened.fd, opened.readable);
  if (opened.created) sync_folder_of(host_file_name(path));
  return file;
}

bool PosixFileSystem::is_regular_file(const std::string& path) {
  struct stat status {};
  return ::stat(host_file_name(path).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

double PosixFileSystem::monotonic_seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace platform
