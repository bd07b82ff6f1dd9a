#include "platform/files/file_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "console/fault.h"
#include "platform/signals/termination.h"

namespace platform {

namespace {

constexpr std::size_t stream_block = std::size_t{1} << 16;
// How much of the file's start and of the end known at a look is kept to be
// compared at the next: enough for the first records and the last ones.
constexpr std::uint64_t sample_bytes = 4096;

[[noreturn]] void fail(const std::string& path) {
  throw std::runtime_error("cannot read " + path + ": " + std::strerror(errno));
}

// A call that a termination signal interrupted ends as a break; any other
// is tried again.
bool interrupted() {
  if (errno != EINTR) return false;
  if (termination_requested().load()) throw console::UserBreak();
  return true;
}

}  // namespace

FileSource::FileSource(std::string path) : path_(std::move(path)) { open_file(); }

FileSource::~FileSource() { close_file(); }

void FileSource::open_file() {
  // A signal that came before a wait for a FIFO's writer would not end it.
  if (termination_requested().load()) throw console::UserBreak();
  do {
    descriptor_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  } while (descriptor_ < 0 && interrupted());
  if (descriptor_ < 0) throw std::runtime_error("cannot open " + path_ + ": " + std::strerror(errno));
  if (fstat(descriptor_, &identity_) != 0) fail(path_);
  streamed_ = !S_ISREG(identity_.st_mode);
  size_ = 0;
  if (streamed_) {
    read_stream();
  } else {
    size_ = static_cast<std::uint64_t>(identity_.st_size);
    take_samples();
  }
}

void FileSource::close_file() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  stream_.clear();
  stream_.shrink_to_fit();
}

void FileSource::read_stream() {
  char block[stream_block];
  for (;;) {
    const ssize_t got = ::read(descriptor_, block, sizeof block);
    if (got < 0 && interrupted()) continue;
    if (got < 0 && errno == EAGAIN) return;
    if (got < 0) fail(path_);
    if (got == 0) return;
    stream_.append(block, static_cast<std::size_t>(got));
    size_ = stream_.size();
  }
}

console::DataSource::Change FileSource::look() {
  if (streamed_) {
    // Read to its end at the start; from then on only what has come.
    fcntl(descriptor_, F_SETFL, fcntl(descriptor_, F_GETFL) | O_NONBLOCK);
    read_stream();
    return Change::none;
  }
  struct stat at_name {};
  const bool replaced = stat(path_.c_str(), &at_name) == 0 &&
                        (at_name.st_dev != identity_.st_dev || at_name.st_ino != identity_.st_ino);
  struct stat now {};
  if (fstat(descriptor_, &now) != 0) fail(path_);
  const auto size = static_cast<std::uint64_t>(now.st_size);
  if (replaced) {
    close_file();
    open_file();
    return Change::started;
  }
  // Neither the length nor the identity tells a file cut and written again
  // longer from one appended to: its bytes do.
  if (size < size_ || !still_holds_samples()) {
    size_ = size;
    take_samples();
    return Change::started;
  }
  if (size > size_) {
    size_ = size;
    take_samples();
  }
  return Change::none;
}

std::string_view FileSource::bytes(std::uint64_t offset, std::uint64_t length) {
  if (offset >= size_) return {};
  const std::uint64_t available = std::min(length, size_ - offset);
  if (streamed_) return {stream_.data() + offset, static_cast<std::size_t>(available)};
  const auto wanted = static_cast<std::size_t>(available);
  if (wanted > read_capacity_) {
    read_.reset();
    read_ = std::make_unique_for_overwrite<char[]>(wanted);
    read_capacity_ = wanted;
  }
  return {read_.get(), read_at(offset, read_.get(), wanted)};
}

std::size_t FileSource::copy(std::uint64_t offset, std::uint64_t length, char* into) {
  if (offset >= size_) return 0;
  const auto wanted = static_cast<std::size_t>(std::min(length, size_ - offset));
  if (streamed_) {
    std::memcpy(into, stream_.data() + offset, wanted);
    return wanted;
  }
  return read_at(offset, into, wanted);
}

// Returns how many bytes there were: fewer than asked once the file was cut
// short.
std::size_t FileSource::read_at(std::uint64_t offset, char* into, std::size_t length) const {
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = pread(descriptor_, into + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

std::string FileSource::bytes_at(std::uint64_t offset, std::uint64_t length) const {
  std::string bytes(static_cast<std::size_t>(length), '\0');
  bytes.resize(read_at(offset, bytes.data(), bytes.size()));
  return bytes;
}

void FileSource::take_samples() {
  head_ = bytes_at(0, std::min(size_, sample_bytes));
  tail_offset_ = size_ - std::min(size_, sample_bytes);
  tail_ = bytes_at(tail_offset_, size_ - tail_offset_);
}

bool FileSource::still_holds_samples() const {
  return bytes_at(0, head_.size()) == head_ && bytes_at(tail_offset_, tail_.size()) == tail_;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace platform
