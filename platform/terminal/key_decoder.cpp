#include "platform/terminal/key_decoder.h"

#include <utility>

#include "platform/terminal/escape_sequences.h"
#include "platform/terminal/terminal_keys.h"

namespace platform {

using console::KeyEvent;

// What waited too long is decided before new characters can join it.
void KeyDecoder::add(std::u32string_view typed, Clock::time_point now) {
  if (typed.empty()) return;
  decode(now);
  pending_ += typed;
  last_arrival_ = now;
}

std::vector<KeyEvent> KeyDecoder::take_keys(Clock::time_point now) {
  decode(now);
  return std::exchange(keys_, {});
}

std::optional<KeyDecoder::Clock::time_point> KeyDecoder::decision_due() const {
  if (pending_.empty()) return std::nullopt;
  return last_arrival_ + wait_for_more();
}

// An Esc at the end waits for a partner only as long as keys sent together
// take to arrive; a started sequence waits longer for its rest.
KeyDecoder::Clock::duration KeyDecoder::wait_for_more() const {
  constexpr char32_t esc = 27;
  return pending_.ends_with(esc) ? Clock::duration(alt_window) : Clock::duration(sequence_wait);
}

void KeyDecoder::decode(Clock::time_point now) {
  constexpr char32_t esc = 27;
  const bool more_may_follow = now - last_arrival_ < wait_for_more();
  std::u32string_view rest = pending_;
  while (!rest.empty()) {
    std::optional<KeyEvent> key;
    std::size_t length = 1;
    if (rest.front() == esc) {
      const auto escape = decode_escape(rest, more_may_follow);
      if (!escape) break;
      key = escape->key;
      length = escape->length;
    } else {
      key = key_from_character(rest.front());
    }
    if (key) keys_.push_back(*key);
    rest.remove_prefix(length);
  }
  pending_.erase(0, pending_.size() - rest.size());
}

}  // namespace platform
