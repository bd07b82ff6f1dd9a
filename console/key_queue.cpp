/*
 * Hands out typed keys in order, or urgent ones ahead of the rest, with an end request overriding
 * both.
 */
#include "console/key_queue.h"

#include <algorithm>

namespace console {

namespace {

constexpr KeyEvent end_request{KeyEvent::Kind::terminate, 0};

}  // namespace

bool KeyQueue::urgent(const KeyEvent& key) {
  return key.kind == KeyEvent::Kind::ctrl_break || key.kind == KeyEvent::Kind::ctrl_numlock ||
         key.kind == KeyEvent::Kind::terminate;
}

std::optional<KeyEvent> KeyQueue::take() {
  // The end request is returned without being used up, so every later read ends too.
  if (end_requested_) return end_request;
  if (keys_.empty()) return std::nullopt;
  const KeyEvent key = keys_.front();
  keys_.pop_front();
  return key;
}

std::optional<KeyEvent> KeyQueue::take_urgent() {
  if (end_requested_) return end_request;
  const auto found = std::find_if(keys_.begin(), keys_.end(), urgent);
  if (found == keys_.end()) return std::nullopt;
  const KeyEvent key = *found;
  // Erasing in place keeps the earlier keys queued in order.
  keys_.erase(found);
  return key;
}

}  // namespace console
