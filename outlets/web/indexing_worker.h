#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "record_index/followed_file.h"
#include "record_index/host_files.h"

namespace outlets::web {

// A data file opened and read to its end on the worker, told to the
// server's thread as it goes: how far it has got, and at the end the file
// or why it could not be read.
class FileIndexing {
 public:
  bool done() const;
  // The share of the file read so far, 0 to 1.
  double share() const;
  // Once done: the file, read to its end, or none and the fault.
  std::shared_ptr<record_index::FollowedFile> file() const;
  std::string fault() const;

 private:
  friend class IndexingWorker;

  mutable std::mutex mutex_;
  bool done_ = false;
  bool cancelled_ = false;
  double share_ = 0.0;
  std::shared_ptr<record_index::FollowedFile> file_;
  std::string fault_;
  // What the worker starts from: the path and perhaps the data file opened.
  std::string path_;
  std::unique_ptr<record_index::HostDataFile> opened_;
};

// One thread, started with the first file, that reads data files to their
// end one after the other, so that the server's thread never does: it
// yields to the recording as the server's thread does, and ends (with the
// reading it is in, a step at most) when destroyed.
class IndexingWorker {
 public:
  explicit IndexingWorker(record_index::HostFiles& files) : files_(files) {}
  ~IndexingWorker();
  IndexingWorker(const IndexingWorker&) = delete;
  IndexingWorker& operator=(const IndexingWorker&) = delete;

  // Reads the data file at path (opened already, or none) after those asked
  // for before.
  std::shared_ptr<FileIndexing> index(const std::string& path, std::unique_ptr<record_index::HostDataFile> opened);
  // Its reading is no longer wanted: it ends at its next step.
  static void cancel(FileIndexing& indexing);

 private:
  void serve();
  void read(FileIndexing& indexing);

  record_index::HostFiles& files_;
  std::mutex mutex_;
  std::condition_variable came_;
  std::deque<std::shared_ptr<FileIndexing>> waiting_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace outlets::web
