#pragma once

#include <functional>
#include <utility>

#include "record_index/data_reader.h"
#include "record_index/events_feed.h"

namespace chartview {

// Where records come from while the viewer runs: a file still being read,
// or one that a recording is still appending to.
class RecordFeed {
 public:
  virtual ~RecordFeed() = default;
  // Reads a step of what is new into the recordings (and the events);
  // returns whether there was anything.
  virtual bool read_new() = 0;
  // Whether more is at hand to be read at once, without waiting.
  virtual bool behind() const = 0;
  // The share read of what is at hand, 0 to 1.
  virtual double share_read() const = 0;
  // Whether more may come once everything at hand is read.
  virtual bool follows() const = 0;
};

// A data file read a step at a time; when followed, looked at again for what
// is appended once everything at hand is read, and its events file (if
// given) with it. caught_up is called once, when the reading first reaches
// the end of what is at hand.
class FileFeed : public RecordFeed {
 public:
  FileFeed(record_index::DataReader& reader, record_index::EventsFeed* events, bool follow,
           std::function<void()> caught_up = {})
      : reader_(reader), events_(events), follow_(follow), caught_up_(std::move(caught_up)) {}

  bool read_new() override;
  bool behind() const override { return reader_.behind(); }
  double share_read() const override { return reader_.share_read(); }
  bool follows() const override { return follow_; }

 private:
  record_index::DataReader& reader_;
  record_index::EventsFeed* events_;
  bool follow_;
  std::function<void()> caught_up_;
};

}  // namespace chartview
