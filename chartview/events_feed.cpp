#include "chartview/events_feed.h"

namespace chartview {

std::string_view EventsFeed::unread_bytes() {
  return read_to_ < source_.size() ? source_.bytes(read_to_, source_.size() - read_to_) : std::string_view();
}

bool EventsFeed::read_new() {
  const bool started = source_.look() == console::DataSource::Change::started;
  if (started) {
    reader_ = EventsLogReader();
    read_to_ = 0;
  }
  // A line that is not sound ends the reading: what follows it is not read.
  if (!reader_.log().warning.empty()) return started;
  const std::size_t taken = reader_.take(unread_bytes());
  read_to_ += taken;
  return started || taken > 0;
}

void EventsFeed::finish() { reader_.finish(unread_bytes()); }

}  // namespace chartview
