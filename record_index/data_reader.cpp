#include "record_index/data_reader.h"

#include <algorithm>
#include <thread>

#include "record_index/blocks.h"
#include "chart/data_record.h"

namespace record_index {

namespace {

constexpr char end_of_file_mark = 26;
// Some hundredths of a second of parsing on two cores: keys and signals are
// seen between steps.
constexpr std::uint64_t step_bytes = std::uint64_t{8} << 20;
// Below this a second thread costs more than it saves.
constexpr std::size_t least_parallel_bytes = std::size_t{1} << 20;

std::size_t after_last_line_end(std::string_view bytes) {
  const std::size_t found = bytes.rfind('\n');
  return found == std::string_view::npos ? 0 : found + 1;
}

}  // namespace

bool DataReader::look() {
  if (source_.look() != console::DataSource::Change::started) return false;
  recordings_.start_over();
  read_to_ = 0;
  examined_to_ = 0;
  ended_ = false;
  skipping_ = false;
  return true;
}

bool DataReader::behind() const { return !ended_ && examined_to_ < source_.size(); }

double DataReader::share_read() const {
  const std::uint64_t size = source_.size();
  return size == 0 || ended_ ? 1.0 : static_cast<double>(read_to_) / static_cast<double>(size);
}

// Returns whether the line ended within the bytes at hand.
bool DataReader::skip_long_line() {
  const std::uint64_t end = std::min(source_.size(), read_to_ + step_bytes);
  const std::string_view bytes = source_.bytes(read_to_, end - read_to_);
  const std::size_t found = bytes.find('\n');
  const std::size_t line_length = found == std::string_view::npos ? bytes.size() : found;
  if (bytes.substr(0, line_length).find(end_of_file_mark) != std::string_view::npos) {
    ended_ = true;
    return false;
  }
  const std::uint64_t skipped = found == std::string_view::npos ? line_length : line_length + 1;
  read_to_ += skipped;
  examined_to_ = std::max(examined_to_, read_to_);
  skipping_ = found == std::string_view::npos;
  return !skipping_;
}

void DataReader::index(std::string_view lines, std::uint64_t offset) {
  if (lines.size() < least_parallel_bytes) {
    recordings_.add(index_lines(lines, offset));
    return;
  }
  const std::size_t split = after_last_line_end(lines.substr(0, lines.size() / 2));
  const std::string_view first = lines.substr(0, split);
  const std::string_view second = lines.substr(split);
  IndexedLines first_indexed;
  std::thread helper([&] { first_indexed = index_lines(first, offset); });
  IndexedLines second_indexed = index_lines(second, offset + split);
  helper.join();
  recordings_.add(first_indexed);
  recordings_.add(second_indexed);
}

bool DataReader::read_step() {
  if (!behind()) return false;
  if (skipping_ && !skip_long_line()) return true;
  const std::uint64_t end = std::min(source_.size(), read_to_ + step_bytes);
  std::string_view bytes = source_.bytes(read_to_, end - read_to_);
  examined_to_ = end;
  if (const std::size_t mark = bytes.find(end_of_file_mark); mark != std::string_view::npos) {
    bytes = bytes.substr(0, mark);
    ended_ = true;
  }
  const std::size_t whole = after_last_line_end(bytes);
  index(bytes.substr(0, whole), read_to_);
  read_to_ += whole;
  const std::size_t rest = bytes.size() - whole;
  // A line end may still come after a CR: room is left for it.
  const bool garbage = rest > 0 && (ended_ || rest > chart::longest_record_line + 1);
  // The line the mark cut short, or one too long to be a record.
  if (garbage) recordings_.count_unreadable_line();
  if (garbage && !ended_) {
    skipping_ = true;
    skip_long_line();
  }
  return whole > 0 || garbage;
}

void DataReader::resume(const Position& position) {
  read_to_ = position.read_to;
  examined_to_ = position.examined_to;
  ended_ = position.ended;
  skipping_ = position.skipping;
}

void DataReader::finish() {
  if (!ended_ && !skipping_ && read_to_ < source_.size()) recordings_.count_unreadable_line();
  ended_ = true;
}

void read_whole_file(DataReader& reader, LongWork& work) {
  while (reader.behind()) {
    reader.read_step();
    work.step(reader.share_read());
  }
}

}  // namespace record_index
