#pragma once

namespace chartview {

// Where new records come from while a recording is still being written:
// reads what has been appended since the last call into the recordings and
// returns whether there was anything.
class RecordFeed {
 public:
  virtual ~RecordFeed() = default;
  virtual bool read_new() = 0;
};

}  // namespace chartview
