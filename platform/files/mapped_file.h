#pragma once

#include <sys/stat.h>

#include <string>

#include "console/data_source.h"

namespace platform {

// A file read through a mapping of it, so that the bytes of even a file
// larger than memory are at hand and let go again at will; a short run of
// bytes (a block of records read again) is copied out instead. A file that
// cannot be mapped (a pipe, a FIFO) is read whole into memory instead.
// Following the name as a recording appends to it, a file that shrinks,
// another file put at the name, or one whose first or last bytes known are
// no longer what they were (cut and written again, perhaps longer, between
// two looks), is read again from its start.
class MappedFile : public console::DataSource {
 public:
  // Throws std::runtime_error naming the file when it cannot be opened, and
  // console::UserBreak when a termination signal ends the wait for a FIFO's
  // writer or its bytes.
  explicit MappedFile(std::string path);
  ~MappedFile() override;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  Change look() override;
  std::uint64_t size() const override { return size_; }
  std::string_view bytes(std::uint64_t offset, std::uint64_t length) override;
  void release(std::uint64_t offset, std::uint64_t length) override;

  // The file open now, as the system tells files apart.
  const struct stat& identity() const { return identity_; }

 private:
  void open_file();
  void close_file();
  void map_to(std::uint64_t size);
  void read_stream();
  std::size_t read_at(std::uint64_t offset, char* into, std::size_t length) const;
  std::string bytes_at(std::uint64_t offset, std::uint64_t length) const;
  void take_samples();
  bool still_holds_samples() const;

  std::string path_;
  int descriptor_ = -1;
  struct stat identity_ {};
  char* map_ = nullptr;
  std::uint64_t mapped_ = 0;
  std::uint64_t size_ = 0;
  bool streamed_ = false;
  std::string stream_;
  std::string copy_;  // the bytes of the last short read
  // The first and the last bytes known at the last look, as they were then.
  std::string head_;
  std::uint64_t tail_offset_ = 0;
  std::string tail_;
};

// Whether two names lead to one file (false when either does not exist).
bool same_file(const std::string& a, const std::string& b);

}  // namespace platform
