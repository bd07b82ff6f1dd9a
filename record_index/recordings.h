#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "record_index/blocks.h"
#include "console/data_source.h"
#include "record_index/envelope.h"

namespace record_index {

// A run of records, first..last-1.
struct RecordRange {
  std::size_t first = 0;
  std::size_t last = 0;
  std::size_t size() const { return last - first; }
};

// One recording as blocks of its records' lines, with a pyramid of the
// blocks' spans per channel; a record is read again from the file when it is
// asked for. Times rise (or stay) from record to record.
class Recording {
 public:
  Recording(console::DataSource& source, int channel_count) : channels(channel_count), source_(&source) {}

  int channels = 1;

  std::size_t size() const { return records_; }
  double first_time() const { return blocks_.front().first_time; }
  double last_time() const { return blocks_.back().last_time; }

  double time(std::size_t i) const;
  float reading(int channel, std::size_t i) const;
  // The span of one channel's readings of records first..last-1.
  Span span(int channel, std::size_t first, std::size_t last) const;
  // The first record at or after time t, and the first after it (size() when
  // none is).
  std::size_t first_record_from(double t) const;
  std::size_t first_record_after(double t) const;

  const std::vector<Block>& blocks() const { return blocks_; }
  // The records of one block, read again from the file; false when the
  // file no longer holds as many as were indexed (another process cut it
  // short or wrote it again since the last look), the block's count kept
  // all the same.
  bool read_records(const Block& block, BlockRecords& records) const;

  // Records that go on from the last one: they join the last block while it
  // has room.
  void add(Block block);

 private:
  std::size_t block_of(std::size_t record) const;
  const BlockRecords& records_of(std::size_t block) const;
  Span block_span(int channel, std::size_t block, std::size_t first, std::size_t last) const;

  console::DataSource* source_;
  std::vector<Block> blocks_;
  // Every block but the last, which may still grow.
  Envelope envelope_[2];
  std::size_t records_ = 0;

  // Blocks read before, by their number: a redraw asks for the same few
  // again and again, and a whole picture for the block at each column's
  // edge once to place the columns and again for each channel's trace. It
  // starts empty again once it holds more than a picture's edges.
  static constexpr std::size_t most_cached_blocks = 1024;
  mutable std::unordered_map<std::size_t, BlockRecords> cache_;
};

// Everything read from a data file so far. The recorder appends each
// recording after the last, its times starting again near 0, so a time lower
// than the one before starts a new recording; so does a change in the number
// of readings per record, which one recording never makes.
class Recordings {
 public:
  explicit Recordings(console::DataSource& source) : source_(source) {}

  void add(const IndexedLines& lines);
  void count_unreadable_line() { ++unreadable_lines_; }
  // Forgets everything: the file is to be read again from its start.
  void start_over();

  const std::vector<Recording>& all() const { return recordings_; }
  std::size_t count() const { return recordings_.size(); }
  const Recording& operator[](std::size_t i) const { return recordings_[i]; }
  std::int64_t unreadable_lines() const { return unreadable_lines_; }
  // How many times the file was read again from its start.
  int starts() const { return starts_; }

 private:
  console::DataSource& source_;
  std::vector<Recording> recordings_;
  std::int64_t unreadable_lines_ = 0;
  int starts_ = 0;
};

}  // namespace record_index
