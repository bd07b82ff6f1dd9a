#pragma once

#include <cstdint>

#include "record_index/events_log.h"
#include "console/data_source.h"

namespace record_index {

// The events file beside the data file, read as far as its whole lines go
// and read on from there as lines are appended; a file cut short, or
// another file put at the name, is read again from its start.
class EventsFeed {
 public:
  // Reads the whole lines the file holds.
  explicit EventsFeed(console::DataSource& source);

  // Looks at the file again and reads the whole lines that have come;
  // returns whether the log changed.
  bool read_new();
  // No more will come: a last line without its end was cut short.
  void finish();
  // Stays at one place for the feed's life, read on or read anew.
  const EventsLog& log() const { return reader_.log(); }

 private:
  std::string_view unread_bytes();
  bool read_on();

  console::DataSource& source_;
  EventsLogReader reader_;
  std::uint64_t read_to_ = 0;
};

}  // namespace record_index
