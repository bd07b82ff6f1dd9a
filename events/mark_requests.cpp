/*
 * Queues marks asked for on one thread for the loop on another, all behind one mutex. The loop's
 * calls try the lock and give up rather than wait.
 */
#include "events/mark_requests.h"

#include <utility>

namespace events {

// 9 gives 1, and so does any value outside 1 to 8, such as 0; 3 gives 4.
int mark_number_after(int last) { return last >= 1 && last < 9 ? last + 1 : 1; }

bool MarkRequests::ask(MarkRequest request) {
  const std::lock_guard lock(mutex_);
  if (!open_ || waiting_.size() >= capacity) return false;
  waiting_.push_back(std::move(request));
  return true;
}

bool MarkRequests::open() const {
  const std::lock_guard lock(mutex_);
  return open_;
}

void MarkRequests::set_open(bool taken) {
  const std::unique_lock lock(mutex_, std::try_to_lock);
  // When the lock is busy, open_ keeps its last value until the loop's next turn.
  if (!lock.owns_lock()) return;
  open_ = taken;
  if (!taken) waiting_.clear();
}

std::deque<MarkRequest> MarkRequests::take_waiting() {
  const std::unique_lock lock(mutex_, std::try_to_lock);
  if (!lock.owns_lock() || waiting_.empty()) return {};
  return std::exchange(waiting_, {});
}

void MarkRequests::close() {
  const std::lock_guard lock(mutex_);
  open_ = false;
  waiting_.clear();
}

}  // namespace events
