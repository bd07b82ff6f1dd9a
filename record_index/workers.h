#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace record_index {

// Threads that live as long as their owner and run the tasks of one batch
// at a time beside the thread that hands the batch over, which takes tasks
// too and returns once all have run: a file's reading is parsed in pieces on
// every processor without a thread started for each piece. The threads start
// with the first batch.
class Workers {
 public:
  Workers() = default;
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Runs task(0) to task(count - 1), each once, in no fixed order; the first
  // exception a task throws is thrown here once all have ended.
  void run(std::size_t count, const std::function<void(std::size_t)>& task);

 private:
  void start();
  void serve();
  // Takes and runs the batch's tasks until none is left; the lock is held
  // between tasks.
  void take_tasks(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable batch_came_;
  std::condition_variable batch_done_;
  const std::function<void(std::size_t)>* task_ = nullptr;
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  std::size_t running_ = 0;
  std::exception_ptr failure_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace record_index
