/*
 * One thread ships the data file a recording's start names: it looks how far the file is written,
 * posts batches of its records to the store and keeps the store's position in the file. The
 * program's side (tell, ship, end_when_shipped, finish, status) touches shared state only under
 * mutex_ and wakes the thread through wake_. Each pass of ship_files takes up a requested file,
 * looks, publishes the status, and then waits for news, waits for a batch to fill, or posts one.
 * Failed posts wait ever longer before the next try. After end_when_shipped the loop runs until
 * nothing is behind or end_deadline_ passes; the thread then sets stopping_ and calls on_end.
 */
#include "outlets/ship/shipper.h"

#include <unistd.h>

#include <stdexcept>
#include <variant>

namespace outlets::ship {
namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock seconds for last_success; every wait here uses the steady Clock instead.
double unix_seconds_now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The part after the last '/', or the whole path when it has none: "/data/a.lp" gives "a.lp", the
// file's series tag.
std::string file_name_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string host_name() {
  char name[256] = {};
  // One byte less than the buffer is offered, so the zeroed last byte ends even a cut-off name; a
  // failure or an empty name gives "localhost".
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

Shipper::Shipper(ShipSettings settings, record_index::HostFiles& files, ShipLog log)
    : settings_(std::move(settings)),
      files_(files),
      log_(std::move(log)),
      store_(settings_.url),
      retry_wait_(settings_.first_retry) {
  status_.store = store_.url();
  // Started last, once status_ names the store, since run reads every member.
  thread_ = std::thread([this] { run(); });
}

Shipper::~Shipper() {
  {
    const std::lock_guard lock(mutex_);
    // Under the mutex so that a waiting thread sees it; ending() is then true and the loop breaks.
    stopping_ = true;
  }
  wake_.notify_all();
  // Breaks off a post in progress; the interruption stays for every later post.
  store_.interrupt();
  thread_.join();
}

void Shipper::tell(const events::ProgramEvent& event) {
  if (const auto* start = std::get_if<events::RecordingStart>(&event)) {
    // A start without a data file changes nothing.
    if (!start->data_file_path.empty()) ship(start->data_file_path, start->data_file_bytes_before);
    return;
  }
  const auto* scan = std::get_if<events::Scan>(&event);
  const bool news = scan != nullptr || std::holds_alternative<events::Mark>(event) ||
                    std::holds_alternative<events::AlarmChange>(event) ||
                    std::holds_alternative<events::RecordingEnd>(event);
  // Other events neither count as news nor wake the thread.
  if (!news) return;
  {
    const std::lock_guard lock(mutex_);
    ++news_;
    // Only a scan tells the lag count how far the file is written and how much recording time it
    // holds.
    if (scan != nullptr) lag_.scan_written(scan->data_file_bytes, scan->elapsed);
  }
  wake_.notify_one();
}

void Shipper::ship(const std::string& path, std::optional<std::uint64_t> recording_from) {
  {
    const std::lock_guard lock(mutex_);
    // Only the newest request is kept; one the thread has not taken yet is replaced.
    requested_ = Request{path, recording_from};
    // The lag count starts again for a different file.
    if (path != lag_path_) lag_.forget();
    lag_path_ = path;
  }
  wake_.notify_one();
}

void Shipper::end_when_shipped() {
  {
    const std::lock_guard lock(mutex_);
    finishing_ = true;
    end_deadline_ = Clock::now() + settings_.end_grace;
  }
  wake_.notify_all();
}

void Shipper::finish() {
  end_when_shipped();
  std::unique_lock lock(mutex_);
  // The thread ends by itself once everything is acknowledged; a post still
  // going at the deadline is broken off.
  if (!wake_.wait_until(lock, end_deadline_, [this] { return stopping_; })) {
    lock.unlock();
    // The post runs without the mutex, which is let go first.
    store_.interrupt();
  }
}

ShipStatus Shipper::status() const {
  const std::lock_guard lock(mutex_);
  ShipStatus status = status_;
  status.lag_records = lag_.lag_records();
  status.seconds_behind = lag_.seconds_behind();
  // Counted to the moment of the call; it stays 0 while failing_since_ is empty.
  if (failing_since_) status.unanswered_seconds = std::chrono::duration<double>(Clock::now() - *failing_since_).count();
  return status;
}

bool Shipper::ending() const { return stopping_ || (finishing_ && Clock::now() >= end_deadline_); }

void Shipper::run() {
  ship_files();
  {
    const std::lock_guard lock(mutex_);
    // Lets finish's wait return before on_end is called from this thread.
    stopping_ = true;
  }
  wake_.notify_all();
  settings_.on_end();
}

void Shipper::ship_files() {
  std::unique_ptr<FileShipper> file;
  for (;;) {
    std::uint64_t seen_news = 0;
    bool finishing = false;
    {
      const std::lock_guard lock(mutex_);
      if (ending()) break;
      // Taken before the look and the post, so that news arriving meanwhile makes the next wait
      // return at once instead of being missed.
      seen_news = news_;
      finishing = finishing_;
    }
    if (!open_requested(file, finishing)) {
      // With nothing to ship, the end needs nothing more.
      if (finishing) break;
      wait_for_news(seen_news);
      continue;
    }
    file->look();
    publish(*file);
    if (!file->behind()) {
      // Everything written is acknowledged: the position is kept at once, and no batch is waiting.
      keep_position(*file, true);
      pending_since_.reset();
      if (finishing) break;
      wait_for_news(seen_news);
      continue;
    }
    // Only the first pass that finds records behind starts the batch's wait.
    if (!pending_since_) pending_since_ = Clock::now();
    // Half a batch is enough to post at once: with batch_lines 5000, 2500 records waiting.
    const bool fills = file->lag_records() * 2 >= static_cast<std::int64_t>(settings_.batch_lines);
    // While finishing, a partial batch goes at once.
    if (!finishing && !fills && Clock::now() < *pending_since_ + settings_.batch_wait) {
      wait_to_fill(*file, seen_news);
      continue;
    }
    post_batch(*file);
  }
  // The last file's position is kept on every way out of the loop.
  if (file) keep_position(*file, true);
}

// Takes up the file a recording's start named, if any; returns whether a
// file is being shipped. Once the program has ended, the file is written no
// more.
bool Shipper::open_requested(std::unique_ptr<FileShipper>& file, bool finishing) {
  std::optional<Request> request;
  {
    const std::lock_guard lock(mutex_);
    // Takes the request and leaves requested_ empty for the next.
    request.swap(requested_);
  }
  // A newer request replaces one whose file could not be opened.
  if (request) {
    unopened_.reset();
  } else {
    // Without a new request, the one whose file could not be opened is tried again on this pass.
    request.swap(unopened_);
  }
  // The same path as the open file is not opened again, but its start and settling below still
  // apply.
  if (request && (!file || file->path() != request->path)) {
    if (file) keep_position(*file, true);
    file.reset();
    // The batch's wait belonged to the old file.
    pending_since_.reset();
    file = open_file(request->path);
    if (!file) {
      // Kept so that a later pass tries it again.
      unopened_ = request;
      return false;
    }
  }
  if (!file) return false;
  if (request && request->recording_from) file->expect_start(*request->recording_from);
  if (finishing) file->settle();
  return true;
}

std::unique_ptr<FileShipper> Shipper::open_file(const std::string& path) {
  try {
    auto file = std::make_unique<FileShipper>(files_, path, SeriesTags{settings_.host, file_name_of(path)}, log_);
    const std::lock_guard lock(mutex_);
    status_.file = path;
    // A new file's skipped lines count from zero, and a later failure to open this path is told
    // again.
    status_.skipped_lines = 0;
    unopened_told_.clear();
    return file;
  } catch (const std::runtime_error& error) {
    // Tried again with the next news, and told once.
    if (unopened_told_ != path) log_(std::string("cannot ship yet: ") + error.what());
    // Only the first failure for a path is logged.
    unopened_told_ = path;
    return nullptr;
  }
}

void Shipper::post_batch(FileShipper& file) {
  const StoreAnswer answer = file.post_next(store_, settings_.batch_lines);
  // Neither an error nor a success: the loop sees ending() next.
  if (answer.kind == StoreAnswer::Kind::interrupted) return;
  if (answer.kind == StoreAnswer::Kind::acknowledged) {
    if (failing_since_) log_("the store at " + store_.url() + " answers again: shipping what it missed");
    {
      const std::lock_guard lock(mutex_);
      status_.last_success = unix_seconds_now();
      failing_since_.reset();
    }
    retry_wait_ = settings_.first_retry;
    // Records left behind wait a batch's time again from this acknowledgement.
    pending_since_ = Clock::now();
    publish(file);
    // Kept with now false here; with true where nothing is behind, on a change of file and at the
    // end.
    keep_position(file, false);
    return;
  }
  // No answer gives the message alone; an answer gives e.g. "HTTP 503: ..." with its status.
  const std::string words = answer.status == 0 ? answer.message
                                               : "HTTP " + std::to_string(answer.status) + ": " + answer.message;
  // Every answer but an acknowledgement lands here; only the first failure of a run is logged, the
  // rest are counted.
  if (!failing_since_) {
    log_("the store at " + store_.url() + " did not take the records (" + words +
         "): trying again; they stay in the data file until it does");
  }
  std::unique_lock lock(mutex_);
  ++status_.errors;
  status_.last_error = words;
  if (!failing_since_) failing_since_ = Clock::now();
  const auto until = Clock::now() + retry_wait_;
  // Only the program's end cuts this wait short; news does not.
  wake_.wait_until(lock, until, [this] { return ending(); });
  // With the defaults: 500, 1000, 2000 ms and so on, up to 30000.
  retry_wait_ = std::min(retry_wait_ * 2, settings_.longest_retry);
}

void Shipper::wait_for_news(std::uint64_t seen_news) {
  std::unique_lock lock(mutex_);
  // finishing_ is in the predicate, so a call after end_when_shipped returns at once and the loop
  // takes up its end.
  const auto woken = [&] { return news_ != seen_news || requested_ || finishing_ || stopping_; };
  if (finishing_) {
    wake_.wait_until(lock, end_deadline_, [&] { return woken() || ending(); });
  } else {
    wake_.wait(lock, woken);
  }
}

// A batch that is not full waits for more records, until the batch's wait
// is over or enough have come to fill it.
void Shipper::wait_to_fill(const FileShipper& file, std::uint64_t seen_news) {
  // Called only while the lag is under half a batch, so room is above zero: batch_lines 5000 with
  // 1200 waiting gives 1300, reached as that many news arrive since seen_news.
  const std::uint64_t room = settings_.batch_lines / 2 - static_cast<std::uint64_t>(file.lag_records());
  std::unique_lock lock(mutex_);
  wake_.wait_until(lock, *pending_since_ + settings_.batch_wait,
                   [&] { return news_ - seen_news >= room || requested_ || finishing_ || stopping_; });
}

void Shipper::publish(const FileShipper& file) {
  const std::lock_guard lock(mutex_);
  // The store holds the data file up to the checkpoint's data offset.
  status_.acknowledged_bytes = file.position().data_offset;
  status_.file_bytes = file.file_bytes();
  // A look at the file another recording's start has replaced is not this
  // file's.
  if (!requested_) {
    lag_.looked({file.counted_bytes(), file.lines_counted(), file.lag_records(), file.seconds_behind(),
                 file.newest_elapsed()});
  }
  status_.records_shipped = file.records_shipped();
  status_.skipped_lines = file.skipped_lines();
}

void Shipper::keep_position(FileShipper& file, bool now) {
  try {
    file.keep_position(now);
    checkpoint_failing_ = false;
  } catch (const std::runtime_error& error) {
    // Failures are logged once until a keep succeeds; the loop goes on either way.
    if (!checkpoint_failing_) log_(std::string(error.what()) + ": the store's position is kept again later");
    checkpoint_failing_ = true;
  }
}

}  // namespace outlets::ship
