#include "platform/files/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "console/fault.h"
#include "platform/signals/termination.h"

namespace platform {

namespace {

constexpr std::size_t stream_block = std::size_t{1} << 16;
constexpr std::uint64_t largest_copied_read = std::uint64_t{1} << 20;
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

long page_size() {
  static const long size = sysconf(_SC_PAGESIZE);
  return size;
}

}  // namespace

MappedFile::MappedFile(std::string path) : path_(std::move(path)) { open_file(); }

MappedFile::~MappedFile() { close_file(); }

void MappedFile::open_file() {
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
    map_to(static_cast<std::uint64_t>(identity_.st_size));
    take_samples();
  }
}

void MappedFile::close_file() {
  if (map_ != nullptr) munmap(map_, mapped_);
  map_ = nullptr;
  mapped_ = 0;
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  stream_.clear();
  stream_.shrink_to_fit();
}

void MappedFile::map_to(std::uint64_t size) {
  if (size == 0) {
    if (map_ != nullptr) munmap(map_, mapped_);
    map_ = nullptr;
    mapped_ = size_ = 0;
    return;
  }
  void* mapped = map_ == nullptr ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor_, 0)
                                 : mremap(map_, mapped_, size, MREMAP_MAYMOVE);
  if (mapped == MAP_FAILED) fail(path_);
  map_ = static_cast<char*>(mapped);
  mapped_ = size_ = size;
}

void MappedFile::read_stream() {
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

console::DataSource::Change MappedFile::look() {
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
    map_to(0);
    map_to(size);
    take_samples();
    return Change::started;
  }
  if (size > size_) {
    map_to(size);
    take_samples();
  }
  return Change::none;
}

std::string_view MappedFile::bytes(std::uint64_t offset, std::uint64_t length) {
  if (offset >= size_) return {};
  const std::uint64_t available = std::min(length, size_ - offset);
  if (streamed_) return {stream_.data() + offset, static_cast<std::size_t>(available)};
  if (available > largest_copied_read) return {map_ + offset, static_cast<std::size_t>(available)};
  // A few records: copied, since a fault in the mapping would bring in a
  // whole run of the file's pages for them.
  copy_.resize(static_cast<std::size_t>(available));
  copy_.resize(read_at(offset, copy_.data(), copy_.size()));
  return copy_;
}

// Read from the file, not the mapping: the file may have been cut short
// since it was mapped. Returns how many bytes there were.
std::size_t MappedFile::read_at(std::uint64_t offset, char* into, std::size_t length) const {
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = pread(descriptor_, into + got, length - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

std::string MappedFile::bytes_at(std::uint64_t offset, std::uint64_t length) const {
  std::string bytes(static_cast<std::size_t>(length), '\0');
  bytes.resize(read_at(offset, bytes.data(), bytes.size()));
  return bytes;
}

void MappedFile::take_samples() {
  head_ = bytes_at(0, std::min(size_, sample_bytes));
  tail_offset_ = size_ - std::min(size_, sample_bytes);
  tail_ = bytes_at(tail_offset_, size_ - tail_offset_);
}

bool MappedFile::still_holds_samples() const {
  return bytes_at(0, head_.size()) == head_ && bytes_at(tail_offset_, tail_.size()) == tail_;
}

// Only whole pages within the range go: the pages at its edges may hold
// bytes still wanted.
void MappedFile::release(std::uint64_t offset, std::uint64_t length) {
  if (streamed_ || map_ == nullptr || offset >= size_) return;
  const auto page = static_cast<std::uint64_t>(page_size());
  const std::uint64_t first = (offset + page - 1) / page * page;
  const std::uint64_t last = std::min(offset + length, size_) / page * page;
  if (last <= first) return;
  madvise(map_ + first, last - first, MADV_DONTNEED);
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

}  // namespace platform
