#include "outlets/web/event_history.h"

#include <algorithm>

namespace outlets::web {

EventHistory::EventHistory(std::size_t capacity) : entries_(std::max<std::size_t>(capacity, 1)) {}

void EventHistory::append(std::int64_t id, std::string_view text) {
  if (size_ == entries_.size()) {
    evicted_through_ = entries_[first_].id;
    first_ = (first_ + 1) % entries_.size();
    --size_;
  }
  Entry& slot = entries_[(first_ + size_) % entries_.size()];
  slot.id = id;
  slot.text.assign(text);  // reuses the slot's storage once the ring has gone round
  ++size_;
}

void EventHistory::clear() {
  first_ = 0;
  size_ = 0;
  evicted_through_ = 0;
}

bool EventHistory::next_after(std::int64_t after, Next& next) const {
  // Binary search over the held ids, which grow from the oldest.
  std::size_t low = 0;
  std::size_t high = size_;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (entry(middle).id <= after) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == size_) return false;
  const Entry& found = entry(low);
  next.id = found.id;
  next.text = found.text;
  next.skipped = found.id - std::max<std::int64_t>(after, 0) - 1;
  return true;
}

}  // namespace outlets::web
