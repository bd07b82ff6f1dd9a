#pragma once

#include <cstddef>
#include <deque>
#include <optional>

#include "console/types.h"

namespace console {

// The keys typed and not yet read, in order, like a PC's keyboard buffer,
// and the one place that knows which keys are urgent: the break and pause
// keys, which a program watching for them takes ahead of keys typed
// earlier, and the end request, which comes ahead of every key.
class KeyQueue {
 public:
  static bool urgent(const KeyEvent& key);

  void push(const KeyEvent& key) { keys_.push_back(key); }
  // The host wants the program to end (a termination signal, a closed
  // window, a used-up key script): every read from now on is the end.
  void request_end() { end_requested_ = true; }

  // The next key, or the end request ahead of it.
  std::optional<KeyEvent> take();
  // The end request, or else the earliest urgent key, taken out of the
  // queue; the keys typed before it stay in order.
  std::optional<KeyEvent> take_urgent();
  // Throws away the keys typed so far; an end request stays.
  void discard() { keys_.clear(); }
  std::size_t size() const { return keys_.size(); }

 private:
  std::deque<KeyEvent> keys_;
  bool end_requested_ = false;
};

}  // namespace console
