#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "events/program_events.h"
#include "outlets/ship/file_shipper.h"
#include "outlets/ship/lag_count.h"
#include "outlets/ship/ship_status.h"
#include "record_index/host_files.h"

namespace outlets::ship {

struct ShipSettings {
  std::string url;   // the store's write URL, e.g. http://host:8428/write
  std::string host;  // the host tag
  std::size_t batch_lines = 5000;
  // A batch that is not full waits this long after its first record.
  std::chrono::milliseconds batch_wait{1000};
  // Failed posts are tried again after this, doubled each time up to the
  // longest.
  std::chrono::milliseconds first_retry{500};
  std::chrono::milliseconds longest_retry{30'000};
  // At the program's end, what is written still goes to the store within
  // this; what does not stays in the data file for the next start.
  std::chrono::milliseconds end_grace{5000};
  // Called from the thread as it ends.
  std::function<void()> on_end = [] {};
};

// Ships the data file the recording names, on its own thread: woken by the
// program's events, never making the program wait.
class Shipper final : public events::ProgramEvents {
 public:
  Shipper(ShipSettings settings, record_index::HostFiles& files, ShipLog log);
  // Stops at once; what is not acknowledged stays in the data file.
  ~Shipper() override;
  Shipper(const Shipper&) = delete;
  Shipper& operator=(const Shipper&) = delete;

  // From the program's loop: a recording's start names the file, its scans,
  // marks and alarms wake the thread.
  void tell(const events::ProgramEvent& event) override;
  // Ships the data file at path from its checkpoint (as a recording's start
  // with it does); a recording that writes to it from `recording_from` on
  // has its records wait for its start line.
  void ship(const std::string& path, std::optional<std::uint64_t> recording_from = std::nullopt);
  // The program has ended: what it wrote goes to the store within the end's
  // grace, or stays for the next start; returns when the thread has ended.
  void finish();
  // The same without waiting: the thread ends once everything written is
  // acknowledged, or at the end's grace; then on_end is called from it.
  void end_when_shipped();
  ShipStatus status() const;

 private:
  void run();
  void ship_files();
  bool open_requested(std::unique_ptr<FileShipper>& file, bool finishing);
  std::unique_ptr<FileShipper> open_file(const std::string& path);
  void post_batch(FileShipper& file);
  void wait_for_news(std::uint64_t seen_news);
  void wait_to_fill(const FileShipper& file, std::uint64_t seen_news);
  void publish(const FileShipper& file);
  void keep_position(FileShipper& file, bool now);
  bool ending() const;  // with the mutex held

  ShipSettings settings_;
  record_index::HostFiles& files_;
  ShipLog log_;
  StoreClient store_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  // A file to ship, and where the recording that writes to it began.
  struct Request {
    std::string path;
    std::optional<std::uint64_t> recording_from;
  };

  std::optional<Request> requested_;
  std::uint64_t news_ = 0;
  bool finishing_ = false;
  bool stopping_ = false;
  std::chrono::steady_clock::time_point end_deadline_{};
  ShipStatus status_;
  LagCount lag_;
  std::string lag_path_;  // the file lag_ counts
  std::optional<std::chrono::steady_clock::time_point> failing_since_;
  std::optional<std::chrono::steady_clock::time_point> pending_since_;
  std::chrono::milliseconds retry_wait_;
  bool checkpoint_failing_ = false;
  std::optional<Request> unopened_;  // to be opened again with the next news
  std::string unopened_told_;        // the path last told as not opened
  std::thread thread_;
};

// The machine's name, for the host tag.
std::string host_name();

}  // namespace outlets::ship
