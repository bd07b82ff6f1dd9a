#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "console/data_source.h"

namespace platform {

// A file read at offsets, each read copied out of it, so that another
// process cutting it short at any moment only makes a read shorter: bytes
// seen through a mapping of the file would end the process with a fault
// once they lay past its new end. A file that cannot be read at offsets (a
// pipe, a FIFO) is read whole into memory instead. Following the name as a
// recording appends to it, a file that shrinks, another file put at the
// name, or one whose first or last bytes known are no longer what they were
// (cut and written again, perhaps longer, between two looks), is read again
// from its start.
class FileSource : public console::DataSource {
 public:
  // Throws std::runtime_error naming the file when it cannot be opened, and
  // console::UserBreak when a termination signal ends the wait for a FIFO's
  // writer or its bytes.
  explicit FileSource(std::string path);
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  Change look() override;
  std::uint64_t size() const override { return size_; }
  // Fewer bytes than the last look told of when the file was cut short
  // since: the next look tells that it started again.
  std::string_view bytes(std::uint64_t offset, std::uint64_t length) override;
  // Straight from the file, leaving the last read's bytes alone.
  std::size_t copy(std::uint64_t offset, std::uint64_t length, char* into) override;

  // The file open now, as the system tells files apart.
  const struct stat& identity() const { return identity_; }

 private:
  void open_file();
  void close_file();
  void read_stream();
  std::size_t read_at(std::uint64_t offset, char* into, std::size_t length) const;
  std::string bytes_at(std::uint64_t offset, std::uint64_t length) const;
  void take_samples();
  bool still_holds_samples() const;

  std::string path_;
  int descriptor_ = -1;
  struct stat identity_ {};
  std::uint64_t size_ = 0;
  bool streamed_ = false;
  std::string stream_;
  // The bytes of the last read, kept until the next.
  std::unique_ptr<char[]> read_;
  std::size_t read_capacity_ = 0;
  // The first and the last bytes known at the last look, as they were then.
  std::string head_;
  std::uint64_t tail_offset_ = 0;
  std::string tail_;
};

// Whether two names lead to one file (false when either does not exist).
bool same_file(const std::string& a, const std::string& b);

}  // namespace platform
