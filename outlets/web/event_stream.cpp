/*
 * Builds one client's event-stream bytes from two sources: texts queued directly, and history
 * entries after the last id the client was given. catch_up moves whole history entries into the
 * queue, and fill copies bytes out of it. queue always catches up first, so a new text never goes
 * ahead of an older entry. overflowed_ and the history's eviction mark decide when the client is
 * dropped.
 */
#include "outlets/web/event_stream.h"

#include <algorithm>
#include <cstring>

#include "outlets/web/sse_text.h"

namespace outlets::web {

EventStream::EventStream(std::int64_t after, std::string_view first_text, const EventHistory& history)
    : queued_(first_text), last_id_(after) {
  EventHistory::Next next;
  // Worked case: after is 10, ids through 50 were pushed out, and 51 is held. Then skipped is 40,
  // the gap event ends at 50, and last_id_ becomes 50.
  if (history.overran(after) && history.next_after(after, next)) {
    queued_ += gap_event(next.skipped, next.id - 1);
    last_id_ = next.id - 1;
  }
}

void EventStream::catch_up(const EventHistory& history, std::size_t up_to) {
  EventHistory::Next next;
  // Whole entries are moved, so the queue can end up more than up_to bytes past what was sent.
  while (queued_.size() - sent_ < up_to && history.next_after(last_id_, next)) {
    if (next.skipped > 0) queued_ += gap_event(next.skipped, next.id - 1);
    queued_ += next.text;
    last_id_ = next.id;
  }
}

void EventStream::queue(std::string_view text, const EventHistory& history) {
  // The text must follow every entry before it: a client with more
  // waiting than the limit holds is not reading.
  catch_up(history, queued_limit);
  EventHistory::Next left_behind;
  // An entry is still pending after catching up, so the text cannot go behind all of them; the
  // stream is marked full instead.
  if (history.next_after(last_id_, left_behind)) {
    overflowed_ = true;
    return;
  }
  append(text);
}

void EventStream::start_recording(std::string_view state_text) {
  // Resetting to 0 lets the new recording's ids, which start again, be caught up.
  last_id_ = 0;
  append(state_text);
}

void EventStream::append(std::string_view text) {
  if (queued_.size() - sent_ + text.size() > queued_limit) {
    overflowed_ = true;
    return;
  }
  queued_ += text;
}

bool EventStream::has_waiting(const EventHistory& history) const {
  EventHistory::Next next;
  return sent_ < queued_.size() || history.next_after(last_id_, next);
}

std::size_t EventStream::fill(const EventHistory& history, char* buffer, std::size_t max) {
  // The sent part is dropped only once it is at least half the queue. With 600 of 1000 bytes sent,
  // 400 remain, at the cost of one copy.
  if (sent_ > 0 && sent_ * 2 >= queued_.size()) {
    queued_.erase(0, sent_);
    sent_ = 0;
  }
  // Whole entries are taken until a buffer's worth waits.
  catch_up(history, max);
  const std::size_t count = std::min(max, queued_.size() - sent_);
  std::memcpy(buffer, queued_.data() + sent_, count);
  sent_ += count;
  return count;
}

}  // namespace outlets::web
