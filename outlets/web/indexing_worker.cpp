/*
 * Reads data files to their end on one background thread, while the server's thread polls each
 * FileIndexing for its progress and result. index queues a FileIndexing and starts the thread on
 * its first call. serve takes the queued ones front first, and read fills in the file, fault and
 * share under that FileIndexing's own mutex, which the getters also take. Cancelling only sets a
 * flag, which Progress checks at every step and answers by throwing Cancelled. The destructor sets
 * stopping_, cancels every queued one, wakes the thread and joins it.
 */
#include "outlets/web/indexing_worker.h"

#include <sys/resource.h>
#include <unistd.h>

#include <exception>

#include "record_index/long_work.h"

namespace outlets::web {

namespace {

// As the server's own thread: when the processors are too busy for all,
// the recording goes first.
constexpr int indexing_niceness = 10;

// Ends a reading that is no longer wanted.
struct Cancelled {};

// Tells the server's thread how far the reading has got, and ends it once
// it is cancelled.
class Progress : public record_index::LongWork {
 public:
  // The three references point into a single FileIndexing, so the mutex must be that
  // FileIndexing's mutex_, which guards the other two.
  Progress(std::mutex& mutex, const bool& cancelled, double& share)
      : mutex_(mutex), cancelled_(cancelled), share_(share) {}
  void step(double share_done) override {
    const std::lock_guard lock(mutex_);
    // The flag is checked under the lock at every step, so a cancel takes effect at the next step.
    // The throw unwinds read_on up to the catch in read.
    if (cancelled_) throw Cancelled();
    share_ = share_done;
  }

 private:
  std::mutex& mutex_;
  const bool& cancelled_;
  double& share_;
};

}  // namespace

bool FileIndexing::done() const {
  const std::lock_guard lock(mutex_);
  return done_;
}

double FileIndexing::share() const {
  const std::lock_guard lock(mutex_);
  return share_;
}

std::shared_ptr<record_index::FollowedFile> FileIndexing::file() const {
  const std::lock_guard lock(mutex_);
  // Stays null until done_ is set, so the server's thread never gets a file that is still being
  // read.
  return done_ ? file_ : nullptr;
}

std::string FileIndexing::fault() const {
  const std::lock_guard lock(mutex_);
  return done_ ? fault_ : std::string();
}

IndexingWorker::~IndexingWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    // An entry stays in waiting_ while it is being read, so this also cancels the one in progress.
    // The join below therefore waits at most one step.
    for (const auto& indexing : waiting_) cancel(*indexing);
  }
  came_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::shared_ptr<FileIndexing> IndexingWorker::index(const std::string& path,
                                                    std::unique_ptr<record_index::HostDataFile> opened) {
  auto indexing = std::make_shared<FileIndexing>();
  indexing->path_ = path;
  indexing->opened_ = std::move(opened);
  {
    const std::lock_guard lock(mutex_);
    waiting_.push_back(indexing);
  }
  came_.notify_one();
  // A thread started after the notify still sees the queued entry through the wait predicate.
  if (!thread_.joinable()) thread_ = std::thread([this] { serve(); });
  return indexing;
}

void IndexingWorker::cancel(FileIndexing& indexing) {
  const std::lock_guard lock(indexing.mutex_);
  indexing.cancelled_ = true;
}

void IndexingWorker::serve() {
  // Lowers the priority of this thread only, found by its thread id.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), indexing_niceness);
  std::unique_lock lock(mutex_);
  while (true) {
    came_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
    if (stopping_) return;
    const std::shared_ptr<FileIndexing> indexing = waiting_.front();
    // Unlocked while reading, so that index can queue more and the destructor can set stopping_ in
    // the meantime.
    lock.unlock();
    read(*indexing);
    lock.lock();
    // Taken off once read, so that the destructor cancels the one being read.
    waiting_.pop_front();
  }
}

void IndexingWorker::read(FileIndexing& indexing) {
  std::shared_ptr<record_index::FollowedFile> file;
  std::string fault;
  try {
    Progress progress(indexing.mutex_, indexing.cancelled_, indexing.share_);
    // A reading cancelled while it was still queued ends here, before its file is opened.
    progress.step(0.0);
    file = indexing.opened_ ? std::make_shared<record_index::FollowedFile>(files_, indexing.path_,
                                                                           std::move(indexing.opened_))
                            : std::make_shared<record_index::FollowedFile>(files_, indexing.path_);
    file->read_on(progress);
  } catch (const Cancelled&) {
    file.reset();
    fault = "no longer read";
  } catch (const std::exception& error) {
    file.reset();
    fault = error.what();
  }
  // All four fields change under one lock, so a reader sees either none or all of them. share_
  // ends at 1 even when the reading failed or was cancelled.
  const std::lock_guard lock(indexing.mutex_);
  indexing.file_ = std::move(file);
  indexing.fault_ = std::move(fault);
  indexing.share_ = 1.0;
  indexing.done_ = true;
}

}  // namespace outlets::web
