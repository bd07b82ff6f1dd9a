#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chartview/envelope.h"
#include "chart/data_record.h"

namespace chartview {

// The records of one recording in compact arrays: times in rising order and
// each channel's readings with their envelope.
struct Recording {
  int channels = 1;
  std::vector<double> time;
  Envelope reading[2];

  std::size_t size() const { return time.size(); }
  double first_time() const { return time.front(); }
  double last_time() const { return time.back(); }
};

// Everything read from a data file so far. The recorder appends each
// recording after the last, its times starting again near 0, so a time lower
// than the one before starts a new recording; so does a change in the number
// of readings per record, which one recording never makes.
class Recordings {
 public:
  void add(const chart::DataRecord& record);
  void count_unreadable_line() { ++unreadable_lines_; }
  // Where the reader stands in a file of known size: the line about to be
  // added and the bytes after it, so that a recording that starts there can
  // size its arrays once for the lines of that length still to come.
  void note_position(std::size_t line_bytes, std::size_t bytes_after) {
    line_bytes_ = line_bytes;
    bytes_after_ = bytes_after;
  }

  const std::vector<Recording>& all() const { return recordings_; }
  std::size_t count() const { return recordings_.size(); }
  const Recording& operator[](std::size_t i) const { return recordings_[i]; }
  std::int64_t unreadable_lines() const { return unreadable_lines_; }

 private:
  void start_recording(int channels);

  std::vector<Recording> recordings_;
  std::int64_t unreadable_lines_ = 0;
  std::size_t line_bytes_ = 0;
  std::size_t bytes_after_ = 0;
};

}  // namespace chartview
