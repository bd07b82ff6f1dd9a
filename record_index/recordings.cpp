/*
 * Keeps each recording as blocks, where a block is a byte range in the data source with its record
 * count, first and last times and a span per channel. Records are parsed from the bytes only when
 * asked for and kept in a bounded cache. Each channel's envelope holds the spans of every block
 * but the last, which can still grow, so a span query joins the partial end blocks with the
 * envelope for the blocks between. Recordings starts a new recording for each block that does not
 * continue the one before.
 */
#include "record_index/recordings.h"

#include <algorithm>

namespace record_index {

// Returns whether the bytes still held all of the block's records.
bool Recording::read_records(const Block& block, BlockRecords& records) const {
  records.time.reserve(block.count);
  for (int channel = 0; channel < channels; ++channel) records.reading[channel].reserve(block.count);
  read_block(source_->bytes(block.offset, block.end - block.offset), channels, records);
  const bool whole = records.time.size() == block.count;
  // Until the next look reads the file anew, records it no longer holds
  // stand within the block's times and readings, as every index asks.
  records.time.resize(block.count, block.last_time);
  for (int channel = 0; channel < channels; ++channel) {
    records.reading[channel].resize(block.count, block.span[channel].low);
  }
  return whole;
}

const BlockRecords& Recording::records_of(std::size_t block) const {
  if (const auto cached = cache_.find(block); cached != cache_.end()) return cached->second;
  // When full, the cache is emptied entirely, which invalidates references returned earlier;
  // callers use the result at once.
  if (cache_.size() == most_cached_blocks) cache_.clear();
  BlockRecords& records = cache_[block];
  read_records(blocks_[block], records);
  return records;
}

// Finds the last block whose first record is at or below record. Example: with blocks starting at
// 0, 100 and 250, record 120 gives upper_bound index 2, less one, so block 1. This needs at least
// one block.
std::size_t Recording::block_of(std::size_t record) const {
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), record,
                                      [](std::size_t r, const Block& b) { return r < b.first; });
  return static_cast<std::size_t>(after - blocks_.begin()) - 1;
}

double Recording::time(std::size_t i) const {
  const std::size_t b = block_of(i);
  return records_of(b).time[i - blocks_[b].first];
}

float Recording::reading(int channel, std::size_t i) const {
  const std::size_t b = block_of(i);
  return records_of(b).reading[channel][i - blocks_[b].first];
}

// The span of records first..last-1 of one block, counted within it.
Span Recording::block_span(int channel, std::size_t block, std::size_t first, std::size_t last) const {
  // A whole block uses its stored span without reading any bytes.
  if (first == 0 && last == blocks_[block].count) return blocks_[block].span[channel];
  const std::vector<float>& readings = records_of(block).reading[channel];
  Span span;
  for (std::size_t i = first; i < last; ++i) span.take(readings[i]);
  return span;
}

Span Recording::span(int channel, std::size_t first, std::size_t last) const {
  if (first >= last) return {};
  const std::size_t first_block = block_of(first);
  const std::size_t last_block = block_of(last - 1);
  const std::size_t first_start = blocks_[first_block].first;
  const std::size_t last_start = blocks_[last_block].first;
  if (first_block == last_block) return block_span(channel, first_block, first - first_start, last - first_start);
  Span span = block_span(channel, first_block, first - first_start, blocks_[first_block].count);
  // Only blocks strictly between the two end blocks come from the envelope, and the envelope holds
  // all of those because only the very last block is left out of it.
  span.take(envelope_[channel].span(first_block + 1, last_block));
  span.take(block_span(channel, last_block, 0, last - last_start));
  return span;
}

// Picks the first block whose last time is at or after t. A t past every block gives the record
// count.
std::size_t Recording::first_record_from(double t) const {
  const auto block = std::lower_bound(blocks_.begin(), blocks_.end(), t,
                                      [](const Block& b, double time) { return b.last_time < time; });
  if (block == blocks_.end()) return records_;
  // Only a time inside a block needs its records.
  if (!(block->first_time < t)) return block->first;
  const std::vector<double>& times = records_of(static_cast<std::size_t>(block - blocks_.begin())).time;
  return block->first + static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), t) - times.begin());
}

// Returns the first record whose time is strictly after t, using the first block whose last time
// is above t.
std::size_t Recording::first_record_after(double t) const {
  const auto block = std::upper_bound(blocks_.begin(), blocks_.end(), t,
                                      [](double time, const Block& b) { return time < b.last_time; });
  if (block == blocks_.end()) return records_;
  if (t < block->first_time) return block->first;
  const std::vector<double>& times = records_of(static_cast<std::size_t>(block - blocks_.begin())).time;
  return block->first + static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
}

// Records are numbered on from the current count. A block that fits is merged into the last one,
// and that block's cached records are dropped because they no longer cover it.
void Recording::add(Block block) {
  block.first = records_;
  records_ += block.count;
  if (!blocks_.empty() && has_room(blocks_.back(), block.end, block.count)) {
    Block& last = blocks_.back();
    last.end = block.end;
    last.count += block.count;
    last.last_time = block.last_time;
    for (int channel = 0; channel < channels; ++channel) last.span[channel].take(block.span[channel]);
    cache_.erase(blocks_.size() - 1);
    return;
  }
  // A new block makes the previous last block final, so its spans go into the envelopes now.
  if (!blocks_.empty()) {
    for (int channel = 0; channel < channels; ++channel) envelope_[channel].append(blocks_.back().span[channel]);
  }
  blocks_.push_back(block);
}

void Recordings::add(const IndexedLines& lines) {
  for (const Block& block : lines.blocks) {
    // A new recording starts when there is none or when continues rejects the block's first time
    // and channels against the last block.
    if (recordings_.empty() || !continues(recordings_.back().blocks().back(), block.first_time, block.channels)) {
      recordings_.emplace_back(source_, block.channels);
    }
    recordings_.back().add(block);
  }
  unreadable_lines_ += lines.unreadable_lines;
}

// Counting starts_ tells holders of earlier recordings that what they hold no longer applies.
void Recordings::start_over() {
  recordings_.clear();
  unreadable_lines_ = 0;
  ++starts_;
}

}  // namespace record_index
