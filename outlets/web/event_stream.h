#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "outlets/web/event_history.h"

namespace outlets::web {

// One client's stream of events: the history entries it has not been sent
// yet, behind any texts queued for it (state changes, marks, comments).
// Its queue is full when the history has let go of an entry it still
// needed, or when its queued texts pass a limit: such a client is not
// reading, and is dropped.
class EventStream {
 public:
  static constexpr std::size_t queued_limit = 1 << 20;

  // `after`: the id the client has already seen; it is sent what follows,
  // behind `first_text`, with a gap event first for what the history no
  // longer holds.
  EventStream(std::int64_t after, std::string_view first_text, const EventHistory& history);

  // A text that goes after every history entry there is now.
  void queue(std::string_view text, const EventHistory& history);
  // A new recording: its ids start again, and the stream starts at its first.
  void start_recording(std::string_view state_text);

  // Copies up to `max` bytes of what waits into `buffer`; 0 when nothing
  // does. A gap event stands in for entries the history no longer holds
  // (or never got) when the stream starts or resumes.
  std::size_t fill(const EventHistory& history, char* buffer, std::size_t max);

  bool full(const EventHistory& history) const { return overflowed_ || history.overran(last_id_); }
  bool has_waiting(const EventHistory& history) const;
  std::int64_t last_id() const { return last_id_; }

 private:
  // Moves history entries after the last id into the queued text.
  void catch_up(const EventHistory& history, std::size_t up_to);
  // Queues the text unless the queue would pass its limit.
  void append(std::string_view text);

  std::string queued_;
  std::size_t sent_ = 0;  // bytes of queued_ already given out
  std::int64_t last_id_;
  bool overflowed_ = false;
};

}  // namespace outlets::web
