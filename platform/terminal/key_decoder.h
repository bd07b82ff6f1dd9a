#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/types.h"

namespace platform {

// Turns the characters typed at a terminal into PC keys as they arrive, a
// few at a time: a key sequence cut between two reads is put together. An
// Esc and a character that arrive together are Alt and that key; an Esc
// waits a moment for a partner before it counts as the Esc key.
class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // A terminal sends Alt and a key as Esc and the key in one write, so they
  // arrive within this time of each other even when a busy program looks at
  // the terminal only every hundredth of a second; a person typing Esc and
  // then a key is slower, and a held key repeats slower too. A lone Esc
  // counts as the Esc key when this time is over.
  static constexpr auto alt_window = std::chrono::milliseconds(25);
  // A terminal sends a key's sequence in one piece; the wait only covers a
  // piece delayed on its way once the sequence has begun (Esc [ or Esc O).
  static constexpr auto sequence_wait = std::chrono::milliseconds(100);

  // Characters that arrived at `now`.
  void add(std::u32string_view typed, Clock::time_point now);
  // The keys decoded by `now`, in order; an unfinished sequence stays until
  // its rest arrives or its wait is over.
  std::vector<console::KeyEvent> take_keys(Clock::time_point now);
  // When the wait of an unfinished sequence is over, if one waits.
  std::optional<Clock::time_point> decision_due() const;

 private:
  void decode(Clock::time_point now);
  // How long what is pending may wait for more after the last arrival.
  Clock::duration wait_for_more() const;

  std::u32string pending_;
  std::vector<console::KeyEvent> keys_;
  Clock::time_point last_arrival_{};
};

}  // namespace platform
