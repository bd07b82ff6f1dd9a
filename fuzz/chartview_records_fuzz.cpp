// A data file's bytes, % fields, damaged and endless lines included: read
// whole, and read as a file that grows by pieces whose sizes the first byte
// chooses, both give the same recordings; every record is found again by its
// number and time, and the numbers of every line taken as a record are
// what std::from_chars reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "chart/data_record.h"
#include "record_index/data_reader.h"
#include "tests/memory_source.h"
#include "tests/record_fields.h"

namespace {

struct Reading {
  std::vector<std::vector<double>> times;
  std::int64_t unreadable = 0;
};

Reading summary(const record_index::Recordings& recordings) {
  Reading reading;
  for (const record_index::Recording& r : recordings.all()) {
    std::vector<double>& times = reading.times.emplace_back();
    for (std::size_t i = 0; i < r.size(); ++i) {
      times.push_back(r.time(i));
      if (r.first_record_from(r.time(i)) > i) std::abort();
      const record_index::Span span = r.span(0, i, i + 1);
      if (span.low != r.reading(0, i)) std::abort();
    }
  }
  reading.unreadable = recordings.unreadable_lines();
  return reading;
}

Reading read(std::string_view bytes, std::size_t piece) {
  MemorySource file;
  record_index::Recordings recordings(file);
  record_index::DataReader reader(file, recordings);
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    file.append(bytes.substr(at, piece));
    reader.look();
    while (reader.behind()) reader.read_step();
  }
  reader.finish();
  return summary(recordings);
}

void check_lines(std::string_view bytes) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string_view line = bytes.substr(start, end - start);
    const auto record = chart::read_data_record(line);
    if (record) {
      const auto fields = fields_by_from_chars(line);
      if (!fields || static_cast<int>(fields->size()) != record->channels + 1 || (*fields)[0] != record->elapsed) {
        std::abort();
      }
      for (int channel = 0; channel < record->channels; ++channel) {
        if (static_cast<float>((*fields)[channel + 1]) != record->millivolts[channel]) std::abort();
      }
    }
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  check_lines(bytes);
  const Reading whole = read(bytes, bytes.size() + 1);
  const Reading pieces = read(bytes, piece);
  if (whole.times != pieces.times || whole.unreadable != pieces.unreadable) std::abort();
  return 0;
}
