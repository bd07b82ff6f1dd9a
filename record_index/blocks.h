#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "record_index/envelope.h"

namespace record_index {

// Records are kept as blocks of up to this many: where their lines stand in
// the file and what they span, never the records themselves.
inline constexpr std::uint32_t block_records = 256;
// Nor more bytes than this, lines that are not records included, so that
// reading a block again is always quick (a full block of records takes some
// 8 KB).
inline constexpr std::uint64_t most_block_bytes = std::uint64_t{64} << 10;

// A run of consecutive records of one recording; the lines between them that
// are not records lie inside it and are skipped whenever it is read again.
struct Block {
  std::uint64_t offset = 0;  // the start of its first record's line in the file
  std::uint64_t end = 0;     // just past the line end of its last record
  std::uint64_t first = 0;   // its first record's number in its recording
  std::uint32_t count = 0;
  int channels = 1;
  double first_time = 0.0;
  double last_time = 0.0;
  Span span[2];
};

// The end-of-file mark: nothing after it is data.
inline constexpr char end_of_file_mark = 26;

// The blocks that a stretch of whole lines makes, the lines in it that are
// not records, and whether an end-of-file mark stands among them. A block
// ends when full or where a new recording starts: at a time lower than the
// one before or a change in the number of readings.
struct IndexedLines {
  std::vector<Block> blocks;
  std::int64_t unreadable_lines = 0;
  bool marked = false;
};

// bytes: whole lines, each ended by LF, that start offset bytes into the
// file. The blocks' record numbers are left at 0.
IndexedLines index_lines(std::string_view bytes, std::uint64_t offset);

// Whether a record with this time and number of readings goes on from the
// last record of the block before it rather than starting a recording.
inline bool continues(const Block& before, double time, int channels) {
  return before.channels == channels && !(time < before.last_time);
}

// Whether records up to end (a line end in the file) and count more may join
// the block.
inline bool has_room(const Block& block, std::uint64_t end, std::uint32_t count) {
  return block.count + count <= block_records && end - block.offset <= most_block_bytes;
}

// The records of a block, read again from its bytes.
struct BlockRecords {
  std::vector<double> time;
  std::vector<float> reading[2];
};
void read_block(std::string_view bytes, int channels, BlockRecords& records);

}  // namespace record_index
