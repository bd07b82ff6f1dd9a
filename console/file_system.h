#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace console {

// An open host file, positioned by the file table. Every call that fails
// throws Fault with the message of the fault table that fits the host error.
class HostFile {
 public:
  virtual ~HostFile() = default;
  virtual std::uint64_t size() = 0;
  virtual std::size_t read_at(std::uint64_t offset, std::uint8_t* data, std::size_t size) = 0;
  // Writes at the file's position; returns how many bytes the disk took.
  virtual std::size_t write(const std::uint8_t* data, std::size_t size) = 0;
  virtual void seek(std::uint64_t offset) = 0;
  // Cuts the file to size bytes; the position stays where it was.
  virtual void truncate(std::uint64_t size) = 0;
  // Makes what was written durable (fsync).
  virtual void sync() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens for reading and writing (writing only when that is all the file
  // allows), creating the file when it does not exist.
  virtual std::unique_ptr<HostFile> open_for_update(const std::string& path) = 0;
  // Whether a regular file (not a FIFO, device or folder) stands at path.
  virtual bool is_regular_file(const std::string& path) = 0;
  // Seconds of the machine's monotonic clock, which runs in real time even
  // when the program runs on a virtual clock: a power loss comes on this
  // clock, so it paces the syncs. Only differences count.
  virtual double monotonic_seconds() = 0;
};

}  // namespace console
