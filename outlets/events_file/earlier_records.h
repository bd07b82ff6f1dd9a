#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <optional>

#include "console/file_system.h"

namespace outlets {

// The whole records (line feeds) among the first bytes of a data file that
// a recording appends to. A few bytes are counted at once; more are counted
// on a thread of their own, so that a recording's start costs the same for
// a month's file as for a new one and the program's loop never waits on
// the count.
class EarlierRecords {
 public:
  // Counted at once up to this many bytes.
  static constexpr std::uint64_t counted_at_once = 65536;

  EarlierRecords(std::unique_ptr<console::HostFile> file, std::uint64_t bytes);
  // Stops a count still running and waits for its thread.
  ~EarlierRecords();
  EarlierRecords(const EarlierRecords&) = delete;
  EarlierRecords& operator=(const EarlierRecords&) = delete;

  // The count when it is known, without waiting; rethrows a fault of the
  // file's reading.
  std::optional<std::int64_t> counted();
  // The count, waiting for it if need be.
  std::int64_t wait();

 private:
  std::unique_ptr<console::HostFile> file_;
  std::atomic<bool> stopping_{false};
  std::optional<std::int64_t> count_;
  std::future<std::int64_t> counting_;
};

}  // namespace outlets
