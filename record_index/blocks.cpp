#include "record_index/blocks.h"

#include "chart/data_record.h"

namespace record_index {

IndexedLines index_lines(std::string_view bytes, std::uint64_t offset) {
  IndexedLines indexed;
  Block* open = nullptr;
  chart::for_each_record(
      bytes,
      [&](const chart::DataRecord& record, std::size_t line_start, std::size_t line_end) {
        if (open == nullptr || !has_room(*open, offset + line_end, 1) ||
            !continues(*open, record.elapsed, record.channels)) {
          open = &indexed.blocks.emplace_back();
          open->offset = offset + line_start;
          open->channels = record.channels;
          open->first_time = record.elapsed;
        }
        open->end = offset + line_end;
        open->last_time = record.elapsed;
        ++open->count;
        for (int channel = 0; channel < record.channels; ++channel) open->span[channel].take(record.millivolts[channel]);
      },
      [&] { ++indexed.unreadable_lines; });
  return indexed;
}

void read_block(std::string_view bytes, int channels, BlockRecords& records) {
  records.time.clear();
  for (auto& reading : records.reading) reading.clear();
  chart::for_each_record(
      bytes,
      [&](const chart::DataRecord& record, std::size_t, std::size_t) {
        records.time.push_back(record.elapsed);
        for (int channel = 0; channel < channels; ++channel) records.reading[channel].push_back(record.millivolts[channel]);
      },
      [] {});
}

}  // namespace record_index
