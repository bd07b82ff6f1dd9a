#include "record_index/events_feed.h"

namespace record_index {

EventsFeed::EventsFeed(console::DataSource& source) : source_(source) { read_on(); }

std::string_view EventsFeed::unread_bytes() {
  return read_to_ < source_.size() ? source_.bytes(read_to_, source_.size() - read_to_) : std::string_view();
}

// Returns whether there were whole lines to read. A line that is not sound
// ends the reading: what follows it is not read.
bool EventsFeed::read_on() {
  if (!reader_.log().warning.empty()) return false;
  const std::size_t taken = reader_.take(unread_bytes());
  read_to_ += taken;
  return taken > 0;
}

bool EventsFeed::read_new() {
  const bool started = source_.look() == console::DataSource::Change::started;
  if (started) {
    reader_ = EventsLogReader();
    read_to_ = 0;
  }
  return read_on() || started;
}

void EventsFeed::finish() { reader_.finish(unread_bytes()); }

}  // namespace record_index
