#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <exception>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include "console/file_system.h"

namespace outlets {

// How a wait for the count sees the program asked to end. Without it the
// wait lasts until the count comes.
struct EndWatch {
  // Whether a termination signal asked the program to end.
  std::function<bool()> end_requested;
  // Waits until wake is called or a termination signal comes; a wake given
  // before the wait ends it at once.
  std::function<void()> wait_for_wake;
  // Ends the wait in progress; called from the counting thread.
  std::function<void()> wake;
};

// The whole records (line feeds) among the first bytes of a data file that
// a recording appends to. A few bytes are counted at once; more are counted
// on a thread of their own, so that a recording's start costs the same for
// a month's file as for a new one and the program's loop never waits on
// the count.
class EarlierRecords {
 public:
  // Counted at once up to this many bytes.
  static constexpr std::uint64_t counted_at_once = 65536;

  EarlierRecords(std::unique_ptr<console::HostFile> file, std::uint64_t bytes, EndWatch watch = {});
  // Stops a count still running and waits for its thread.
  ~EarlierRecords();
  EarlierRecords(const EarlierRecords&) = delete;
  EarlierRecords& operator=(const EarlierRecords&) = delete;

  // The count when it is known, without waiting; rethrows a fault of the
  // file's reading.
  std::optional<std::int64_t> counted();
  // The count, waiting for it if need be; none when a termination signal
  // ended the wait first.
  std::optional<std::int64_t> wait();

 private:
  std::unique_ptr<console::HostFile> file_;
  EndWatch watch_;
  std::atomic<bool> stopping_{false};
  std::optional<std::int64_t> count_;
  // Set by the counting thread, then done_.
  std::int64_t result_ = 0;
  std::exception_ptr failure_;
  std::atomic<bool> done_{false};
  std::thread counting_;
};

// The records before a recording that the events file's last line tells
// without the data file being read: the records of the recording before at
// its end, when that line is its `end` and the data file is still the size
// the end gives.
std::optional<std::int64_t> records_told_by_end(std::string_view last_events_line, std::uint64_t data_file_bytes);

}  // namespace outlets
