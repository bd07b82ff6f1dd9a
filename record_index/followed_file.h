#pragma once

#include <memory>
#include <string>

#include "record_index/data_reader.h"
#include "record_index/events_feed.h"
#include "record_index/host_files.h"
#include "record_index/recordings.h"

namespace record_index {

// A data file and the events file beside it, read as far as their whole
// lines go and read on as they grow; a file replaced or cut short is read
// anew. The index is taken up from the one kept for the file when it
// matches, and kept once the file is first read to its end.
class FollowedFile {
 public:
  // Throws std::runtime_error when the data file cannot be opened.
  FollowedFile(HostFiles& files, const std::string& path);
  // With the data file at path opened already.
  FollowedFile(HostFiles& files, const std::string& path, std::unique_ptr<HostDataFile> data_file);

  // Reads whatever has come since the last time.
  void catch_up();
  // The same in two halves, so that the first tells how long the second
  // takes: looks at the data file again and returns how many of its bytes
  // are still to be read (all of them when it was found read anew)...
  std::uint64_t look();
  // ... and reads them, telling the work how far it has got.
  void read_on(LongWork& work);
  // Only the events file.
  void catch_up_events() { events_.read_new(); }

  const Recordings& recordings() const { return recordings_; }
  // None while no events file stands beside the data file.
  const EventsLog* events() const { return events_file_->size() > 0 ? &events_.log() : nullptr; }
  const std::string& path() const { return path_; }
  // How often the data file was found replaced or cut short, and read anew:
  // what was read of it before holds no more.
  std::uint64_t starts() const { return starts_; }

 private:
  std::string path_;
  std::unique_ptr<HostDataFile> file_;
  Recordings recordings_;
  DataReader reader_;
  std::unique_ptr<console::DataSource> events_file_;
  EventsFeed events_;
  bool index_kept_ = false;
  std::uint64_t starts_ = 0;
};

}  // namespace record_index
