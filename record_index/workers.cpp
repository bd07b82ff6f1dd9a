/*
 * Runs a batch of indexed tasks on a few long-lived helper threads and on the calling thread
 * together. All shared state lives under one mutex. run publishes the task, the count and the next
 * index, wakes the helpers on batch_came_, takes tasks itself, and then waits on batch_done_ until
 * no task is still running.
 */
#include "record_index/workers.h"

#include <algorithm>
#include <utility>

namespace record_index {

namespace {

// Beside the thread that hands a batch over: one per further processor.
unsigned helper_count() { return std::clamp(std::thread::hardware_concurrency(), 2u, 8u) - 1; }

}  // namespace

Workers::~Workers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  batch_came_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void Workers::start() {
  for (unsigned i = 0; i < helper_count(); ++i) threads_.emplace_back([this] { serve(); });
}

void Workers::run(std::size_t count, const std::function<void(std::size_t)>& task) {
  if (threads_.empty()) start();
  std::unique_lock lock(mutex_);
  task_ = &task;
  count_ = count;
  next_ = 0;
  failure_ = nullptr;
  batch_came_.notify_all();
  take_tasks(lock);
  // Every task is taken: the helpers' last ones are bounded, as each is.
  batch_done_.wait(lock, [this] { return running_ == 0; });
  task_ = nullptr;
  // The first exception any task threw, as kept by take_tasks, is thrown only once the whole batch
  // has ended.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

void Workers::take_tasks(std::unique_lock<std::mutex>& lock) {
  while (task_ && next_ < count_) {
    const std::size_t index = next_++;
    const std::function<void(std::size_t)>& task = *task_;
    // running_ counts tasks in flight, so run neither returns nor clears task_ while a helper is
    // still inside one.
    ++running_;
    lock.unlock();
    std::exception_ptr failed;
    try {
      task(index);
    } catch (...) {
      failed = std::current_exception();
    }
    lock.lock();
    if (failed && !failure_) failure_ = failed;
    // Only the thread that ends the last task in flight, with none left to take, wakes run. A
    // batch of zero tasks never waits, since running_ is already 0.
    if (--running_ == 0 && next_ == count_) batch_done_.notify_all();
  }
}

void Workers::serve() {
  std::unique_lock lock(mutex_);
  while (true) {
    batch_came_.wait(lock, [this] { return stopping_ || (task_ && next_ < count_); });
    if (stopping_) return;
    take_tasks(lock);
  }
}

}  // namespace record_index
