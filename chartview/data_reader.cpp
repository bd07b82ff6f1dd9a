#include "chartview/data_reader.h"

#include <cstring>

namespace chartview {

namespace {
constexpr char end_of_file_mark = 26;
}

// end_offset: where the line and its line end stop, counted from the start
// of the file.
void DataReader::read_line(std::string_view line, std::size_t end_offset) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (const auto record = chart::read_data_record(line)) {
    // Past the size the file had at first (a file that grows), nothing more
    // is known to come.
    recordings_.note_position(line.size() + 1, bytes_expected_ > end_offset ? bytes_expected_ - end_offset : 0);
    recordings_.add(*record);
  } else {
    recordings_.count_unreadable_line();
  }
}

void DataReader::take(std::string_view bytes) {
  if (ended_by_mark_) return;
  const std::size_t mark = bytes.find(end_of_file_mark);
  const bool mark_found = mark != std::string_view::npos;
  if (mark_found) bytes = bytes.substr(0, mark);
  const char* data = bytes.data();
  std::size_t start = 0;
  while (start < bytes.size()) {
    const void* found = std::memchr(data + start, '\n', bytes.size() - start);
    if (found == nullptr) break;
    const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(found) - data);
    const std::size_t end_offset = bytes_taken_ + end + 1;
    if (pending_.empty()) {
      read_line(bytes.substr(start, end - start), end_offset);
    } else {
      pending_.append(bytes.substr(start, end - start));
      read_line(pending_, end_offset);
      pending_.clear();
    }
    start = end + 1;
  }
  pending_.append(bytes.substr(start));
  bytes_taken_ += bytes.size();
  if (mark_found) end_at_mark();
}

void DataReader::end_at_mark() {
  ended_by_mark_ = true;
  finish();
}

void DataReader::finish() {
  if (!pending_.empty()) recordings_.count_unreadable_line();
  pending_.clear();
}

}  // namespace chartview
